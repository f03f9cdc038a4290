/*
 * Keeps the log folder and a map of open files by safe connection name, each with the date it was
 * opened for. Write formats the fields outside the lock. Under the lock it makes sure a folder is
 * known, reads the clock, gets the file for that date through FileFor and appends time and fields
 * in one call.
 */
#include "tracelog/CLogWriter.h"

#include "tracelog/LocalTime.h"
#include "tracelog/LogFileName.h"
#include "tracelog/LogFolder.h"
#include "tracelog/LogLine.h"

CLogWriter::CLogWriter(Clock clock) : m_clock(std::move(clock)) {}

bool CLogWriter::Init(const std::string& folder)
{
    std::lock_guard<std::mutex> guard(m_lock);
    return InitLocked(folder);
}

bool CLogWriter::InitLocked(const std::string& folder)
{
    m_files.clear();
    m_folder = folder.empty() ? LogFolderFromEnvironment() : folder;
    return MakeLogFolder(m_folder);
}

void CLogWriter::Release()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_files.clear();
    m_folder.clear();
}

std::string CLogWriter::Folder() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_folder;
}

bool CLogWriter::Write(std::string_view connection, std::string_view category,
                       std::string_view subtitle, const void* data, size_t length)
{
    const std::string fields = FormatRecordFields(connection, category, subtitle, data, length);
    const std::string name = SafeConnectionName(connection);

    std::lock_guard<std::mutex> guard(m_lock);
    // A writer that was never initialized, or was released, reads the folder from the environment
    // on its first record.
    if (m_folder.empty() && !InitLocked({}))
        return false;
    const LocalTime now = LocalTime::From(m_clock());
    CLogFile* file = FileFor(name, now.Date());
    if (file == nullptr)
        return false;
    return file->Append(now.Text() + fields);
}

CLogFile* CLogWriter::FileFor(const std::string& connection, int date)
{
    auto it = m_files.find(connection);
    if (it != m_files.end() && it->second.date == date)
        return &it->second.file;
    // A file opened for an earlier date is closed before the new day's file is opened.
    if (it != m_files.end())
        m_files.erase(it);
    // Past the bound every file is closed. Each one is reopened on its next record and appended
    // to.
    if (m_files.size() >= kMaxOpenFiles)
        m_files.clear();

    const std::string path = m_folder + "/" + LogFileName(connection, date);
    CLogFile file(path);
    if (!file.IsOpen() && MakeLogFolder(m_folder))  // the folder was removed meanwhile
        file = CLogFile(path);
    if (!file.IsOpen())
        return nullptr;
    // The pointer stays valid until this entry is erased or the map is cleared. That happens only
    // under the lock that Write holds while using it.
    return &m_files.emplace(connection, OpenFile{date, std::move(file)}).first->second.file;
}
