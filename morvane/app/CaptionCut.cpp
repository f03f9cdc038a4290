#include "morvane/app/CaptionCut.h"

std::string CutCaptionEnd(std::size_t valueCount)
{
    if (valueCount == 0)
        return "…";
    return "…（共 " + std::to_string(valueCount) + " 个值）";
}

std::string CutCaption(std::string_view caption, std::size_t room, std::size_t valueCount)
{
    if (caption.size() <= room)
        return std::string(caption);
    // A blank just after room still ends a whole value.
    std::size_t end = caption.rfind(' ', room);
    if (end == std::string_view::npos || end == 0)
        end = room;
    while (end > 0 && caption[end - 1] == ' ')
        --end;
    std::string shown(caption.substr(0, end));
    shown += ' ';
    shown += CutCaptionEnd(valueCount);
    return shown;
}
