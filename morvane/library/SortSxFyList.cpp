/*
 * Orders library groups by their numbers. Each group's sxfy text becomes a (stream, function) key
 * in a std::map, which keeps the first group for each pair and iterates in numeric order. Later
 * groups with equal numbers only add messages with new names.
 */
#include "morvane/library/SortSxFyList.h"

#include <algorithm>
#include <map>
#include <utility>

#include "morvane/library/SxFyText.h"

namespace {

bool HoldsName(const SxFy_DATA& group, const std::string& name)
{
    return std::any_of(group.smlList.begin(), group.smlList.end(),
                       [&](const SML_DATA& message) { return message.name == name; });
}

}  // namespace

std::list<SxFy_DATA> SortSxFyList(std::list<SxFy_DATA> library)
{
    std::map<std::pair<int, int>, SxFy_DATA> byNumbers;
    for (SxFy_DATA& group : library) {
        int stream = 0;
        int function = 0;
        SxFyToNumbers(group.sxfy, &stream, &function);
        // For "S01F01" after "S1F1" the key (1,1) already exists, so isNew is false and its
        // messages are merged below.
        auto [slot, isNew] = byNumbers.try_emplace({stream, function});
        SxFy_DATA& target = slot->second;
        if (isNew) {
            target.sxfy = NumbersToSxFy(stream, function);
            target.smlList = std::move(group.smlList);
            continue;
        }
        for (SML_DATA& message : group.smlList) {
            if (!HoldsName(target, message.name))
                target.smlList.push_back(std::move(message));
        }
    }

    std::list<SxFy_DATA> sorted;
    for (auto& entry : byNumbers)
        sorted.push_back(std::move(entry.second));
    return sorted;
}
