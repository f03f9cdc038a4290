#pragma once

#include <list>
#include <string>

#include "morvane/library/SML_DATA.h"
#include "morvane/library/SmlLoadReport.h"
#include "morvane/library/SxFy_DATA.h"

// Reads and writes message library files ("*.sml"): one block per message,
//   begin line   list text of "#begin", sxfy, name, reply flag, auto flag
//   body lines   the message's item list text, one line per body line
//   "#end"
//   an empty line
// every line ending with CR LF. Files with LF line ends read the same. Bytes
// are kept as they are: names and bodies may be in any code page.
// No state; make one on the stack for each load or save, on any thread.
class CSmlFile
{
public:
    // Reads the file into `library`, grouped and ordered by stream and
    // function. False when the file cannot be read; `library` is then left
    // as it was. Blocks that cannot be read are dropped, and a readable file
    // without any valid block gives an empty library; `report`, when given,
    // tells which blocks were dropped and whether the file held anything but
    // white space.
    bool Load(const std::string& path, std::list<SxFy_DATA>& library,
              CSmlLoadReport* report = nullptr) const;

    // Writes the library to the file, replacing it as a whole: when this
    // fails the file keeps its old content, and the result is false. A
    // library holding a message that would not read back as it is (see
    // ReadsBackSame) is not written at all: false, the file untouched.
    bool Save(const std::string& path, const std::list<SxFy_DATA>& library) const;

    // Whether the message's block reads back as the same message. Not so
    // when a body line holds "#begin" or "#end": the reader takes such a
    // line for the start or the end of a block. Line ends of the body count
    // as CR LF, as they are written.
    bool ReadsBackSame(const SML_DATA& message) const;

    // Every line of the file. A CR right before LF belongs to the line end;
    // an unterminated last line is still a line.
    bool ReadLines(const std::string& path, std::list<std::string>& lines) const;
    // Writes each line followed by CR LF.
    bool WriteLines(const std::string& path, const std::list<std::string>& lines) const;

    // The messages of the valid, ended blocks, in file order.
    std::list<SML_DATA> ParseBlocks(const std::list<std::string>& lines) const;
    // Fills sxfy, name, reply flag and auto flag of the target from a begin
    // line of exactly five elements; otherwise false with the target as it was.
    bool ParseBeginLine(const std::string& line, SML_DATA* pTarget) const;
    std::string MakeBeginLine(const SML_DATA& message) const;

    // Groups by exact sxfy text in order of first appearance; a name that
    // its group already holds is dropped.
    std::list<SxFy_DATA> GroupBySxFy(const std::list<SML_DATA>& messages) const;
    std::list<std::string> FormatBlocks(const std::list<SxFy_DATA>& library) const;
};
