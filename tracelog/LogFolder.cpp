/*
 * Chooses the log folder from SECS_LOG_DIR, XDG_STATE_HOME or a home folder, taking the home from
 * the user database when HOME is unset or empty. It then creates the folder one path prefix at a
 * time.
 */
#include "tracelog/LogFolder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace {

constexpr char kSubfolder[] = "/secs-simulator/log";

bool IsSet(const char* value)
{
    return value != nullptr && value[0] != '\0';
}

std::string HomeFromUserDatabase()
{
    // A fixed buffer. If the entry does not fit, getpwuid_r fails and no home is returned.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        !IsSet(found->pw_dir))
        return {};
    return found->pw_dir;
}

bool IsFolder(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string LogFolderFrom(const char* logDir, const char* xdgStateHome, const char* home)
{
    if (IsSet(logDir))
        return logDir;
    // A relative XDG_STATE_HOME is ignored, and the home fallback is used.
    if (IsSet(xdgStateHome) && xdgStateHome[0] == '/')
        return std::string(xdgStateHome) + kSubfolder;
    if (IsSet(home))
        return std::string(home) + "/.local/state" + kSubfolder;
    return {};
}

std::string LogFolderFromEnvironment()
{
    const char* home = std::getenv("HOME");
    const std::string fallbackHome = IsSet(home) ? std::string() : HomeFromUserDatabase();
    return LogFolderFrom(std::getenv("SECS_LOG_DIR"), std::getenv("XDG_STATE_HOME"),
                         IsSet(home) ? home : fallbackHome.c_str());
}

bool MakeLogFolder(const std::string& folder)
{
    if (folder.empty())
        return false;
    // Starting at 1 skips the leading slash of an absolute path, so every mkdir gets a non-empty
    // prefix: "/a/b" tries "/a", then "/a/b".
    for (size_t slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1)) {
        const std::string parent = folder.substr(0, slash);
        // EEXIST is accepted, for folders that are already there.
        if (mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    // mkdir also gives EEXIST when a file holds the name, so this check makes sure a folder is
    // there.
    return IsFolder(folder);
}
