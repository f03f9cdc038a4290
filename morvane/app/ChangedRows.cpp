/*
 * Matches rows from the front, then from the back, to find the one changed stretch between the two
 * lists.
 */
#include "morvane/app/ChangedRows.h"

#include <algorithm>

ChangedRows FindChangedRows(const std::vector<std::string>& shown,
                            const std::vector<std::string>& now)
{
    const size_t common = std::min(shown.size(), now.size());
    size_t first = 0;
    while (first < common && shown[first] == now[first])
        ++first;
    size_t tail = 0;
    // The bound common - first keeps a row from counting at both ends: shown {a,a} and now {a}
    // give first 1, tail 0, so {1,2,1}.
    while (tail < common - first && shown[shown.size() - 1 - tail] == now[now.size() - 1 - tail])
        ++tail;
    return {first, shown.size() - tail, now.size() - tail};
}
