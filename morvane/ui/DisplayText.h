#pragma once

#include <QString>
#include <string>
#include <string_view>

// Texts are bytes in the core and in library files. They are shown as UTF-8;
// bytes that are not valid UTF-8 are read as GBK, so that files written on a
// Chinese Windows read correctly. Callable on any thread.
QString DisplayText(std::string_view bytes);

// What the user typed, as the core's bytes (UTF-8).
std::string CoreText(const QString& text);

// Shown text with CR LF line ends turned into the widgets' line breaks.
QString DisplayLines(std::string_view bytes);
