#pragma once

#include <cstddef>
#include <vector>

// A block of a library file that gave no message of the library read.
struct DroppedBlock
{
    enum class Reason
    {
        BadBeginLine,  // not five elements of list text
        NotEnded,      // another begin line, or the end of the file, came before "#end"
        RepeatedName,  // its group already held a message of that name
    };

    size_t line = 0;  // 1-based number of its begin line
    Reason reason = Reason::BadBeginLine;

    bool operator==(const DroppedBlock&) const = default;
};

// What a load of a readable file passed over. The reader keeps what it can
// and drops the rest; the caller tells the user, since saving the library
// back would delete those blocks from the file.
struct CSmlLoadReport
{
    // No block was read, yet the file holds more than white space: text
    // that is no library, not an empty one.
    bool textWithoutBlock = false;
    // The blocks dropped, in file order.
    std::vector<DroppedBlock> dropped;
};
