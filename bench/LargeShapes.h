#pragma once

// The shapes of large message a user meets, each made at a given size: one
// item with blanks between its values, one without any, characters outside
// the BMP, many short lines (flat and nested) and GBK texts of many lines.
// A shape gives the same items twice: as the body a peer sends and as the
// item list text the library stores and sends, with what the log must show
// of each. No state; any thread.

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

// A text the display of one such message holds `count` times (counted
// without overlap).
struct ShownPiece
{
    QString text;
    size_t count = 0;
};

struct LargeMessage
{
    std::vector<uint8_t> body;   // SECS-II bytes: one item
    std::string itemText;        // the same items as item list text
    std::vector<ShownPiece> shown;  // in the display of one message
    // The sum of the U4 values, each shown after "<U4[1] " (0 when none).
    int64_t u4Sum = 0;
    QString rootCaption;  // how the item editor's root node begins
    std::string summary;  // "a B item of 8388608 bytes"
};

struct LargeShape
{
    const char* name;  // for --shape=
    const char* what;
    LargeMessage (*make)(size_t bytes);
};

// Every shape, in the order a full run takes them.
const std::vector<LargeShape>& LargeShapes();

// The number of times `piece` stands in `text`, without overlap.
size_t CountPiece(const QString& text, const QString& piece);
// The sum of the numbers shown right after each "<U4[1] " of `text`.
int64_t SumShownU4(const QString& text);
