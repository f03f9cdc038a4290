#include "morvane/library/CSmlFile.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/wrapper/CommonWrapper.h"
#include "morvane/library/FileBytes.h"
#include "morvane/library/SortSxFyList.h"

namespace {

constexpr std::string_view kBeginMark = "#begin";
constexpr std::string_view kEndMark = "#end";
constexpr std::string_view kLineEnd = "\r\n";

bool Contains(const std::string& line, std::string_view mark)
{
    return line.find(mark) != std::string::npos;
}

// Splits at LF; a CR right before the LF is part of the line end. The reader
// and the writer cut lines the same way, so a body with a bare LF is written
// as the lines it will be read back as.
std::list<std::string> SplitLines(std::string_view text, bool keepEmptyRest)
{
    std::list<std::string> lines;
    size_t start = 0;
    for (size_t lf = text.find('\n'); lf != std::string_view::npos;
         lf = text.find('\n', start)) {
        size_t end = lf;
        if (end > start && text[end - 1] == '\r')
            --end;
        lines.emplace_back(text.substr(start, end - start));
        start = lf + 1;
    }
    if (start < text.size() || keepEmptyRest)
        lines.emplace_back(text.substr(start));
    return lines;
}

// List white space: the only bytes a file of no library, but an empty one,
// may hold.
bool HoldsOnlyWhiteSpace(const std::list<std::string>& lines)
{
    for (const std::string& line : lines) {
        for (const char c : line) {
            if (c != ' ' && (c < '\t' || c > '\r'))
                return false;
        }
    }
    return true;
}

// The lines of one message's block.
void AppendBlock(const std::string& beginLine, const std::string& body,
                 std::list<std::string>& lines)
{
    lines.push_back(beginLine);
    lines.splice(lines.end(), SplitLines(body, true));
    lines.emplace_back(kEndMark);
    lines.emplace_back();
}

// The body as it is read back: every line end CR LF.
std::string BodyAsRead(const std::string& body)
{
    std::string text;
    bool first = true;
    for (const std::string& line : SplitLines(body, true)) {
        if (!first)
            text += kLineEnd;
        first = false;
        text += line;
    }
    return text;
}

}  // namespace

bool CSmlFile::Load(const std::string& path, std::list<SxFy_DATA>& library,
                    bool* textWithoutBlock) const
{
    std::list<std::string> lines;
    if (!ReadLines(path, lines))
        return false;
    library = SortSxFyList(GroupBySxFy(ParseBlocks(lines)));
    if (textWithoutBlock != nullptr)
        *textWithoutBlock = library.empty() && !HoldsOnlyWhiteSpace(lines);
    return true;
}

bool CSmlFile::Save(const std::string& path, const std::list<SxFy_DATA>& library) const
{
    for (const SxFy_DATA& group : library) {
        for (const SML_DATA& message : group.smlList) {
            if (!ReadsBackSame(message))
                return false;
        }
    }
    return WriteLines(path, FormatBlocks(library));
}

bool CSmlFile::ReadsBackSame(const SML_DATA& message) const
{
    std::list<std::string> lines;
    AppendBlock(MakeBeginLine(message), message.smlText, lines);
    const std::list<SML_DATA> read = ParseBlocks(lines);
    SML_DATA expected = message;
    expected.smlText = BodyAsRead(message.smlText);
    return read.size() == 1 && read.front() == expected;
}

bool CSmlFile::ReadLines(const std::string& path, std::list<std::string>& lines) const
{
    std::string bytes;
    if (!ReadFileBytes(path, bytes))
        return false;
    lines = SplitLines(bytes, false);
    return true;
}

bool CSmlFile::WriteLines(const std::string& path, const std::list<std::string>& lines) const
{
    size_t size = 0;
    for (const std::string& line : lines)
        size += line.size() + kLineEnd.size();
    std::string bytes;
    bytes.reserve(size);
    for (const std::string& line : lines) {
        bytes += line;
        bytes += kLineEnd;
    }
    return ReplaceFileBytes(path, bytes);
}

std::list<SML_DATA> CSmlFile::ParseBlocks(const std::list<std::string>& lines) const
{
    std::list<SML_DATA> messages;
    bool inBlock = false;
    bool firstBodyLine = true;
    std::string beginLine;
    SML_DATA current;
    for (const std::string& line : lines) {
        if (Contains(line, kBeginMark)) {
            beginLine = line;
            inBlock = true;
            current.smlText.clear();
            firstBodyLine = true;
        } else if (Contains(line, kEndMark)) {
            // A stray end re-reads the last begin line; the copy it gives
            // repeats a name of its group and is dropped when grouping.
            inBlock = false;
            if (ParseBeginLine(beginLine, &current))
                messages.push_back(current);
        } else if (inBlock) {
            if (!firstBodyLine)
                current.smlText += kLineEnd;
            firstBodyLine = false;
            current.smlText += line;
        }
    }
    return messages;
}

bool CSmlFile::ParseBeginLine(const std::string& line, SML_DATA* pTarget) const
{
    std::vector<std::string> elements;
    if (ListSplit(line, elements) != 0 || elements.size() != 5)
        return false;
    pTarget->sxfy = elements[1];
    pTarget->name = elements[2];
    pTarget->replyFlag = elements[3];
    pTarget->autoFlag = elements[4];
    return true;
}

std::string CSmlFile::MakeBeginLine(const SML_DATA& message) const
{
    return ListJoin(std::vector<std::string>{std::string(kBeginMark), message.sxfy, message.name,
                                             message.replyFlag, message.autoFlag});
}

std::list<SxFy_DATA> CSmlFile::GroupBySxFy(const std::list<SML_DATA>& messages) const
{
    // Large libraries: find groups and names by hash, not by walking lists.
    struct GroupIndex
    {
        SxFy_DATA* group;
        std::unordered_set<std::string> names;
    };
    std::list<SxFy_DATA> groups;
    std::unordered_map<std::string, GroupIndex> index;
    for (const SML_DATA& message : messages) {
        auto found = index.find(message.sxfy);
        if (found == index.end()) {
            groups.push_back(SxFy_DATA{message.sxfy, {message}});
            index.emplace(message.sxfy, GroupIndex{&groups.back(), {message.name}});
        } else if (found->second.names.insert(message.name).second) {
            found->second.group->smlList.push_back(message);
        }
    }
    return groups;
}

std::list<std::string> CSmlFile::FormatBlocks(const std::list<SxFy_DATA>& library) const
{
    std::list<std::string> lines;
    for (const SxFy_DATA& group : library) {
        for (const SML_DATA& message : group.smlList)
            AppendBlock(MakeBeginLine(message), message.smlText, lines);
    }
    return lines;
}
