#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The rows of a list that must be shown anew when its texts change from
// `shown` to `now`: the rows before `first` and the ones after the ends stay
// as they are. A click in the item value dialog changes one value of what may
// be 100,000, so the list replaces that row instead of every row.
struct ChangedRows
{
    size_t first = 0;
    size_t shownEnd = 0;  // rows [first, shownEnd) of `shown` go
    size_t nowEnd = 0;    // rows [first, nowEnd) of `now` come in their place
};

// The shortest such range around the common beginning and end of both.
ChangedRows FindChangedRows(const std::vector<std::string>& shown,
                            const std::vector<std::string>& now);
