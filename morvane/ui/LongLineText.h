#pragma once

#include <QString>

// The rules of LongLines on shown text (lines split by '\n'). Any thread.

// Each overlong line broken into lines of a readable width, nothing dropped.
QString BrokenLongLines(const QString& text);

// Each '\n' turned into a line separator, or into a paragraph separator
// where the block it ends would grow beyond `blockChars` characters.
void SeparateBlocks(QString* text, qsizetype blockChars);
