/*
 * Calls Common's C converter and copies its result: the text the converter allocates goes into a
 * std::string and is handed back with common_free.
 */
#include "morvane/app/SwitchSemiSML.h"

#include "common/CommonExports.h"

namespace {

int Switch(const char* itemText, std::string* out)
{
    char* display = nullptr;
    const int64_t result = common_switchSemiSML(itemText, &display);
    // When the converter gives no text, *out is left as it was. The buffer is freed even when out
    // is null.
    if (display != nullptr) {
        if (out != nullptr)
            *out = display;
        common_free(display);
    }
    return static_cast<int>(result);
}

}  // namespace

int SwitchSemiSML(const std::string& itemText, std::string* out)
{
    return Switch(itemText.c_str(), out);
}

std::string SmlDisplayText(const std::string& itemText)
{
    return SmlDisplayText(itemText.c_str());
}

std::string SmlDisplayText(const char* itemText)
{
    std::string display;
    Switch(itemText, &display);
    return display;
}
