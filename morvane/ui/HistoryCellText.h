#pragma once

#include <QString>
#include <string_view>

// The text a history row's SML cell shows of a message's display text: its
// first lines, each read in its own encoding, cut as HistoryCell says, with
// "\n" between lines. Reads only the lines it shows, so its cost does not
// grow with the message, but for the encoding check of a long line whose
// start is not ASCII. Any thread.
QString HistoryCellText(std::string_view display);
