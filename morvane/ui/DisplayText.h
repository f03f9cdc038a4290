#pragma once

#include <QString>
#include <string>
#include <string_view>

// Texts are bytes in the core and in library files. They are shown as UTF-8;
// a line that is not valid UTF-8 is read as GBK, so that files written on a
// Chinese Windows read correctly (EncodingRuns). Callable on any thread.
QString DisplayText(std::string_view bytes);

// What the user typed, as the core's bytes (UTF-8).
std::string CoreText(const QString& text);

// What a field that showed the bytes `shownFrom` holds now, as the core's
// bytes: those very bytes while the text is still the one shown; else the
// text in the encoding it was shown from (GBK when the bytes were read as
// GBK and GBK can hold the text, UTF-8 otherwise).
std::string EditedText(const QString& text, std::string_view shownFrom);

// Shown text with CR LF line ends turned into the widgets' line breaks.
QString DisplayLines(std::string_view bytes);
