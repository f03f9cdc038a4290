#include "morvane/library/CSmlFile.h"

#include <algorithm>
#include <set>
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

// A message read from a block, with the line its block began on. A stray
// "#end" reads the last begin line again: that copy is no block of its own.
struct ParsedMessage
{
    SML_DATA message;
    size_t line;
    bool strayEnd;
};

struct ParsedFile
{
    std::vector<ParsedMessage> messages;
    std::vector<DroppedBlock> dropped;  // blocks that gave no message
};

// The parse the file format describes, numbering the begin lines.
ParsedFile ParseNumbered(const CSmlFile& file, const std::list<std::string>& lines)
{
    ParsedFile parsed;
    bool inBlock = false;
    bool firstBodyLine = true;
    std::string beginLine;
    size_t beginNumber = 0;
    size_t number = 0;
    SML_DATA current;
    for (const std::string& line : lines) {
        ++number;
        if (Contains(line, kBeginMark)) {
            if (inBlock)
                parsed.dropped.push_back({beginNumber, DroppedBlock::Reason::NotEnded});
            beginLine = line;
            beginNumber = number;
            inBlock = true;
            current.smlText.clear();
            firstBodyLine = true;
        } else if (Contains(line, kEndMark)) {
            // A stray end re-reads the last begin line; the copy it gives
            // repeats a name of its group and is dropped when grouping.
            const bool strayEnd = !inBlock;
            inBlock = false;
            if (file.ParseBeginLine(beginLine, &current))
                parsed.messages.push_back({current, beginNumber, strayEnd});
            else if (!strayEnd)
                parsed.dropped.push_back({beginNumber, DroppedBlock::Reason::BadBeginLine});
        } else if (inBlock) {
            if (!firstBodyLine)
                current.smlText += kLineEnd;
            firstBodyLine = false;
            current.smlText += line;
        }
    }
    if (inBlock)
        parsed.dropped.push_back({beginNumber, DroppedBlock::Reason::NotEnded});
    return parsed;
}

// Who a parsed message is, without its body.
struct MessageKey
{
    std::string sxfy;
    std::string name;
    size_t line;
    bool strayEnd;
};

// The begin lines of the blocks that grouping and sorting dropped for a
// repeated name. Of several messages with one sxfy text and name the library
// keeps at most the first; merging groups of the same numbers may drop that
// one too.
std::vector<DroppedBlock> RepeatedNames(const std::vector<MessageKey>& parsed,
                                        const std::list<SxFy_DATA>& library)
{
    using Key = std::pair<std::string_view, std::string_view>;
    std::set<Key> kept;
    for (const SxFy_DATA& group : library) {
        for (const SML_DATA& message : group.smlList)
            kept.emplace(message.sxfy, message.name);
    }
    std::set<Key> seen;
    std::vector<DroppedBlock> dropped;
    for (const MessageKey& entry : parsed) {
        if (entry.strayEnd)
            continue;
        const Key key(entry.sxfy, entry.name);
        if (!seen.insert(key).second || !kept.contains(key))
            dropped.push_back({entry.line, DroppedBlock::Reason::RepeatedName});
    }
    return dropped;
}

}  // namespace

bool CSmlFile::Load(const std::string& path, std::list<SxFy_DATA>& library,
                    CSmlLoadReport* report) const
{
    std::list<std::string> lines;
    if (!ReadLines(path, lines))
        return false;
    ParsedFile parsed = ParseNumbered(*this, lines);
    std::vector<MessageKey> keys;
    std::list<SML_DATA> messages;
    for (ParsedMessage& entry : parsed.messages) {
        if (report != nullptr)
            keys.push_back({entry.message.sxfy, entry.message.name, entry.line, entry.strayEnd});
        messages.push_back(std::move(entry.message));
    }
    library = SortSxFyList(GroupBySxFy(messages));
    if (report != nullptr) {
        report->textWithoutBlock = library.empty() && !HoldsOnlyWhiteSpace(lines);
        report->dropped = std::move(parsed.dropped);
        const std::vector<DroppedBlock> repeated = RepeatedNames(keys, library);
        report->dropped.insert(report->dropped.end(), repeated.begin(), repeated.end());
        std::sort(report->dropped.begin(), report->dropped.end(),
                  [](const DroppedBlock& a, const DroppedBlock& b) { return a.line < b.line; });
    }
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
    for (ParsedMessage& entry : ParseNumbered(*this, lines).messages)
        messages.push_back(std::move(entry.message));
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
