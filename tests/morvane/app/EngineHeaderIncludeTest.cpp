#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "IncludeLines.h"

#ifndef MORVANE_APP_SOURCE_DIR
#error "MORVANE_APP_SOURCE_DIR must name the folder of the simulator's core"
#endif

// The program is one of the engine's callers: of the engine it includes only
// the headers beside the engine's interface, never those of its inner
// folders, which may change with the engine.
TEST(EngineHeaders, TheProgramIncludesOnlyThoseForCallers)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(MORVANE_APP_SOURCE_DIR).parent_path();
    ASSERT_TRUE(fs::is_directory(folder / "ui")) << folder;
    const auto isInner = [](const std::string& header) {
        return header.starts_with("halvane/") &&
               header.find('/', std::string_view("halvane/").size()) != std::string::npos;
    };
    for (const char* header : {"halvane/commonfunc/TimerRanges.h", "halvane/hsmsobject/X.h"})
        EXPECT_TRUE(isInner(header)) << header;
    for (const char* header : {"halvane/TimerRanges.h", "halvane/CHalvaneExport.h", "kest/codec/X.h"})
        EXPECT_FALSE(isInner(header)) << header;

    size_t sources = 0;
    const std::vector<std::string> offending = IncludesPicked(folder.string(), isInner, &sources);
    EXPECT_GE(sources, 30u) << "the scan found too few files in " << folder;
    EXPECT_TRUE(offending.empty()) << ::testing::PrintToString(offending);
}
