#pragma once

#include "morvane/app/CItemEditor.h"
#include "morvane/app/CSxFyMenu.h"

// The item editor's context menu, its items in the states of one right-click.
CContextMenu ItemMenu(const ItemMenuState& state);
