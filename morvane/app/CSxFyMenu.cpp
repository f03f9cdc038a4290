/*
 * Builds the message tree's context menu as plain data, with items in display order and id 0 with
 * empty text as a separator. Only the modify entry starts disabled, and OnRClick disables more of
 * them off a message node.
 */
#include "morvane/app/CSxFyMenu.h"

#include "morvane/app/MorvaneIds.h"

CContextMenu SxFyMenu()
{
    return CContextMenu{"菜单(&V)",
                        {
                            {ID_MSG_SEND, "发送(&S)", true},
                            {0, "", false},
                            {ID_MSG_SET_AUTO_REPLY, "设为自动答复消息", true},
                            {0, "", false},
                            {ID_MSG_NEED_REPLY, "消息需要答复", true},
                            {ID_MSG_NO_REPLY, "消息无需答复", true},
                            {0, "", false},
                            {ID_MSG_ADD, "增加消息(&A)", true},
                            {ID_MSG_MODIFY, "修改消息(&U)", false},
                            {ID_MSG_DELETE, "删除消息", true},
                        }};
}
