/*
 * Puts a failed read or write, or the dropped blocks of a load, into words by looking at the file
 * system again: stat and a test open for reading, stat of the file and its folder and a write
 * check for writing.
 */
#include "morvane/app/FileProblemText.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string ErrorText(int error)
{
    switch (error) {
    case ENOENT:
        return "文件不存在";
    case EACCES:
    case EPERM:
        return "没有访问权限";
    case ENOSPC:
        return "磁盘空间不足";
    case EROFS:
        return "文件系统只读";
    default:
        // Any other error number gets the standard library's generic message.
        return std::generic_category().message(error);
    }
}

std::string ReasonText(DroppedBlock::Reason reason)
{
    switch (reason) {
    case DroppedBlock::Reason::BadBeginLine:
        return "开始行格式错误";
    case DroppedBlock::Reason::NotEnded:
        return "缺少“#end”";
    case DroppedBlock::Reason::RepeatedName:
        return "同组中已有同名消息";
    }
    // Reached only for a value outside the listed reasons; it gives empty text.
    return {};
}

}  // namespace

std::string ReadProblemText(const std::string& path)
{
    struct stat info{};
    if (::stat(path.c_str(), &info) != 0)
        return ErrorText(errno);
    if (S_ISDIR(info.st_mode))
        return "这是文件夹，不是文件";
    if (!S_ISREG(info.st_mode))
        return "不是普通文件";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return ErrorText(errno);
    ::close(fd);
    // Every check passed, so the cause is not known and a general text is given.
    return "文件无法读取";
}

std::string WriteProblemText(const std::string& path)
{
    struct stat info{};
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return "这是文件夹，不是文件";
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare name such as "a.sml" has an empty parent, so the current folder is checked.
    const std::filesystem::path folder = parent.empty() ? std::filesystem::path(".") : parent;
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return "文件夹不存在";
    if (::access(folder.c_str(), W_OK) != 0)
        return ErrorText(errno);
    return "文件无法写入";
}

std::string DroppedBlocksText(const std::vector<DroppedBlock>& dropped)
{
    if (dropped.empty())
        return {};
    std::string text = "有 " + std::to_string(dropped.size()) + " 个消息块无法读取，未载入：";
    // With 25 dropped blocks the first 20 get a line each and the last line reads "……另有 5 个".
    const size_t named = std::min(dropped.size(), kNamedDroppedBlocks);
    for (size_t i = 0; i < named; ++i) {
        text += "\n第 " + std::to_string(dropped[i].line) + " 行起：";
        text += ReasonText(dropped[i].reason);
    }
    if (dropped.size() > named)
        text += "\n……另有 " + std::to_string(dropped.size() - named) + " 个";
    return text;
}
