/*
 * Builds the item editor's context menu from one ItemMenuState, giving each entry's flag from the
 * matching state field, so one menu reflects one right-click.
 */
#include "morvane/app/CItemMenu.h"

#include "morvane/app/MorvaneIds.h"

CContextMenu ItemMenu(const ItemMenuState& state)
{
    // The id-0 entries with empty text and false sit between the add, edit and delete groups and
    // read no state field.
    return CContextMenu{"菜单(&M)",
                        {
                            {ID_DATA_ADD, "添加数据", state.addData},
                            {ID_DATA_ADD_LIST, "添加列表", state.addList},
                            {ID_DATA_INSERT_BEFORE, "插入数据（在前）", state.insertBefore},
                            {0, "", false},
                            {ID_DATA_MODIFY, "修改", state.modify},
                            {ID_DATA_MOVE_UP, "向上移", state.moveUp},
                            {ID_DATA_MOVE_DOWN, "向下移", state.moveDown},
                            {0, "", false},
                            {ID_DATA_DELETE, "删除", state.remove},
                        }};
}
