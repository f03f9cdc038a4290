#pragma once

#include <string>
#include <vector>

// A context menu as the window shows it: its items in order, a separator
// being an item of id 0.
struct CMenuItem
{
    int id = 0;
    std::string text;
    bool enabled = false;

    bool operator==(const CMenuItem&) const = default;
};

struct CContextMenu
{
    std::string title;
    std::vector<CMenuItem> items;

    bool IsEnabled(int id) const
    {
        for (const CMenuItem& item : items) {
            if (item.id == id)
                return item.enabled;
        }
        return false;
    }
};

// The message tree's context menu, every item enabled or not as it is before
// a right-click on empty space disables some.
CContextMenu SxFyMenu();
