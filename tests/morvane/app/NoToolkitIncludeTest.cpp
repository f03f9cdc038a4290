#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "IncludeLines.h"

// The core must build and be tested without a display, so no file of it may
// include a header of the window toolkit. The folder comes from the build.
#ifndef MORVANE_APP_SOURCE_DIR
#error "MORVANE_APP_SOURCE_DIR must name the folder of the simulator's core"
#endif

namespace {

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
    const std::vector<std::string> offending =
        IncludesPicked(folder.string(), IsToolkitHeader, &sources);
    EXPECT_GE(sources, 10u) << "the scan found too few files in " << folder;
    EXPECT_TRUE(offending.empty()) << ::testing::PrintToString(offending);
}
