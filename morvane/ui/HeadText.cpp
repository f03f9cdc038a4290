/*
 * Sends the caption's whole lines through DisplayText and reads the cut last line by the head's
 * lastLineUtf8 flag, as UTF-8 or through a fresh NotUtf8Reader, so the fragment's own bytes never
 * pick its encoding.
 */
#include "morvane/ui/HeadText.h"

#include <string_view>

#include "morvane/ui/DisplayText.h"

QString HeadText(const CaptionHead& head)
{
    if (head.whole)
        return DisplayText(head.text);
    const std::string_view text = head.text;
    const size_t lastLine = text.rfind('\n') + 1;  // 0 without a line feed
    QString shown = DisplayText(text.substr(0, lastLine));
    const std::string_view last = text.substr(lastLine);
    if (head.lastLineUtf8)
        return shown + QString::fromUtf8(last.data(), static_cast<qsizetype>(last.size()));
    return shown + NotUtf8Reader().Read(last);
}
