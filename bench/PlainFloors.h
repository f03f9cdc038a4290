#pragma once

// The plain loops that the item codec and list text are held against, in the
// same run: the same text or values handled with no list rules, so that
// what they cost is what reading and writing numbers and copying text cost.
// Each makes its result fresh, as the functions held against them do.
// Stateless; any thread.

#include <cstddef>
#include <string>
#include <vector>

// Reads every blank-separated word of `text` as a number, strtoull (base 0)
// or, for a word with a point or an exponent, strtod, and keeps the low
// byte of each; a word that is no number is stepped over.
std::vector<unsigned char> PlainScan(const std::string& text);

// One item of a body that holds values, found once before the timing.
struct PlainLeaf {
    unsigned char format;
    const unsigned char* data;
    std::size_t length;
};

// The items of `body` that hold values, in order (lists are walked through).
std::vector<PlainLeaf> CollectLeaves(const std::vector<unsigned char>& body);

// Writes every value of the leaves with std::to_chars and a blank: bytes in
// hex after "0x", numbers in decimal, floats with six decimals; ASCII text is
// appended as it is.
std::string PlainFormat(const std::vector<PlainLeaf>& leaves);

// The words of `text` between blanks, into `words` (cleared first, as
// ListSplit clears its vector).
void PlainSplit(const std::string& text, std::vector<std::string>& words);

// The texts one after another, one blank between them.
std::string PlainJoin(const std::vector<std::string>& texts);

// Each word of `text` between blanks, followed by one blank.
std::string PlainCopyWords(const std::string& text);
