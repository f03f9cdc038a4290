#pragma once

#include "morvane/app/CItemEditor.h"
#include "morvane/app/CSxFyMenu.h"

// Menu 315 of the item editor, its items in the states of one right-click.
CContextMenu ItemMenu(const ItemMenuState& state);
