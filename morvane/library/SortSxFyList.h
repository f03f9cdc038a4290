#pragma once

#include <list>

#include "morvane/library/SxFy_DATA.h"

// The library ordered by stream, then function (signed), one group per pair
// of numbers under its canonical sxfy text. Messages keep their order and
// their own sxfy texts. Groups whose texts differ but name the same numbers
// ("S1F1", "S01F01") are merged into the first of them; a message whose name
// that group already holds is dropped, as on reading a file.
std::list<SxFy_DATA> SortSxFyList(std::list<SxFy_DATA> library);
