#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

// The core must build and be tested without a display, so no file of it may
// include a header of the window toolkit. The folder comes from the build.
#ifndef MORVANE_APP_SOURCE_DIR
#error "MORVANE_APP_SOURCE_DIR must name the folder of the simulator's core"
#endif

namespace {

// The header an include line names, or empty when the line is no include.
std::string IncludedHeader(const std::string& line)
{
    static const std::regex include(R"(^\s*#\s*include\s*[<"]([^>"]*)[>"])");
    std::smatch match;
    return std::regex_search(line, match, include) ? match[1].str() : std::string();
}

// Qt's headers: the module folders (QtCore/...), the class headers (QString,
// QWidget) and the lower-case ones (qglobal.h).
bool IsToolkitHeader(const std::string& header)
{
    static const std::regex toolkit(R"(^(Qt[A-Za-z]*/.*|Qt[A-Za-z]*|Q[A-Z]\w*|q[a-z0-9_]+\.h)$)");
    return std::regex_match(header, toolkit);
}

}  // namespace

TEST(NoToolkitInclude, RecognisesToolkitHeaders)
{
    struct Case
    {
        std::string line;
        bool toolkit;
    };
    const Case cases[] = {
        {"#include <QString>", true},
        {"  #  include <QtWidgets/QTreeView>", true},
        {"#include <QtCore>", true},
        {"#include \"qglobal.h\"", true},
        {"#include <QObject> // comment", true},
        {"#include <string>", false},
        {"#include \"morvane/app/CItemTree.h\"", false},
        {"#include \"quenlet/Quenlet.h\"", false},
        {"// #include <QString>", false},
        {"#pragma once", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsToolkitHeader(IncludedHeader(c.line)), c.toolkit) << c.line;
}

TEST(NoToolkitInclude, NoFileOfTheCoreIncludesTheToolkit)
{
    namespace fs = std::filesystem;
    const fs::path folder(MORVANE_APP_SOURCE_DIR);
    ASSERT_TRUE(fs::is_directory(folder)) << folder;

    size_t sources = 0;
    std::vector<std::string> offending;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() ||
            (extension != ".h" && extension != ".cpp" && extension != ".hpp"))
            continue;
        ++sources;
        std::ifstream file(entry.path());
        std::string line;
        for (int number = 1; std::getline(file, line); ++number) {
            if (IsToolkitHeader(IncludedHeader(line)))
                offending.push_back(entry.path().string() + ":" + std::to_string(number));
        }
    }
    EXPECT_GE(sources, 10u) << "the scan found too few files in " << folder;
    EXPECT_TRUE(offending.empty()) << ::testing::PrintToString(offending);
}
