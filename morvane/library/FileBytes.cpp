#include "morvane/library/FileBytes.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/WriteWhole.h"

namespace {

// Owns a descriptor; closes it on every path.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }

    void Reset(int fd)
    {
        Close();
        m_fd = fd;
    }

    // close() can report a failed delayed write, so its result matters.
    bool Close()
    {
        if (m_fd < 0)
            return true;
        const int result = ::close(m_fd);
        m_fd = -1;
        return result == 0;
    }

private:
    int m_fd;
};

// A temporary file that is removed unless it was renamed over its target.
class TemporaryFile
{
public:
    // Creates a new file with a unique name beside `target`.
    explicit TemporaryFile(const std::string& target)
    {
        std::random_device random;
        for (int attempt = 0; attempt < 100 && !m_file.IsOpen(); ++attempt) {
            char suffix[32];
            std::snprintf(suffix, sizeof suffix, ".tmp-%08x", static_cast<unsigned>(random()));
            m_path = target + suffix;
            m_file.Reset(::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
            if (!m_file.IsOpen() && errno != EEXIST)
                break;
        }
        if (!m_file.IsOpen())
            m_path.clear();
    }
    ~TemporaryFile()
    {
        m_file.Close();
        if (!m_path.empty())
            ::unlink(m_path.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool IsOpen() const { return m_file.IsOpen(); }
    int Descriptor() const { return m_file.Get(); }
    bool Close() { return m_file.Close(); }

    bool RenameOver(const std::string& target)
    {
        if (::rename(m_path.c_str(), target.c_str()) != 0)
            return false;
        m_path.clear();
        return true;
    }

private:
    FileDescriptor m_file;
    std::string m_path;
};


// The file that writing to `path` would reach: a link is followed, so that
// replacing the file does not replace the link.
std::string ResolveTarget(const std::string& path)
{
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr)
        return path;
    return resolved;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes the rename itself durable. Best effort: the new content is already
// in place, so a failure here is no reason to report the save as failed.
void SyncFolder(const std::string& folder)
{
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.IsOpen())
        ::fsync(dir.Get());
}

}  // namespace

bool ReadFileBytes(const std::string& path, std::string& bytes)
{
    // Non-blocking only so that a FIFO cannot hang the open; only regular
    // files are read.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info;
    if (!file.IsOpen() || ::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    std::string content;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(file.Get(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        if (count == 0)
            break;
        content.append(buffer, static_cast<size_t>(count));
    }
    bytes = std::move(content);
    return true;
}

bool ReplaceFileBytes(const std::string& path, std::string_view bytes)
{
    if (path.empty())
        return false;
    const std::string target = ResolveTarget(path);

    struct stat existing;
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode))
        return false;

    TemporaryFile temporary(target);
    if (!temporary.IsOpen())
        return false;
    if (exists) {
        // The replacement keeps the owner where we may set it, and the mode.
        if (::fchown(temporary.Descriptor(), existing.st_uid, existing.st_gid) != 0) {
            // Not permitted for other users' files: the saving user owns it.
        }
        if (::fchmod(temporary.Descriptor(), existing.st_mode & 07777) != 0)
            return false;
    }
    if (!platform::WriteWhole(temporary.Descriptor(), bytes))
        return false;
    if (::fsync(temporary.Descriptor()) != 0)
        return false;
    if (!temporary.Close())
        return false;
    if (!temporary.RenameOver(target))
        return false;
    SyncFolder(FolderOf(target));
    return true;
}
