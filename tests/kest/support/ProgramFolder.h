#pragma once

#include <filesystem>

// The folder of the running test program, where every library is built.
inline std::filesystem::path ProgramFolder()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}
