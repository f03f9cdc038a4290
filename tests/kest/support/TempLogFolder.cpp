/*
 * Registers a gtest global environment during static initialization. Before any test, it makes a
 * fresh folder and exports it as SECS_LOG_DIR. After all tests, it removes that folder and ignores
 * errors.
 */
#include "tests/kest/support/TempLogFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

std::string g_folder;

class TempLogFolderEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        char pattern[] = "/tmp/kest-trace-XXXXXX";
        // mkdtemp rewrites the XXXXXX in place, so pattern then holds the real path.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        g_folder = pattern;
        setenv("SECS_LOG_DIR", g_folder.c_str(), 1);
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(g_folder, ignored);
    }
};

const auto* const g_environment =
    ::testing::AddGlobalTestEnvironment(new TempLogFolderEnvironment);

}  // namespace

std::string TestLogFolder()
{
    return g_folder;
}
