#include "morvane/app/SwitchSemiSML.h"

#include "common/CommonExports.h"

int SwitchSemiSML(const std::string& itemText, std::string* out)
{
    char* display = nullptr;
    const int64_t result = common_switchSemiSML(itemText.c_str(), &display);
    if (display != nullptr) {
        if (out != nullptr)
            *out = display;
        common_free(display);
    }
    return static_cast<int>(result);
}

std::string SmlDisplayText(const std::string& itemText)
{
    std::string display;
    SwitchSemiSML(itemText, &display);
    return display;
}
