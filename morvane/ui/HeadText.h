#pragma once

#include <QString>

#include "morvane/app/CItemTree.h"

// The start of a text cut by the core (CItemTree::CaptionStart,
// CItemValueFields::AsciiStart) as shown: as DisplayText shows the text,
// except that the line the cut falls in is read in the encoding the whole
// line reads in, whatever its start alone would say (the start of a GBK
// line may look like UTF-8). Any thread.
QString HeadText(const CaptionHead& head);
