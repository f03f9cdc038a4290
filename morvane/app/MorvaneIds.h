#pragma once

// Command ids of the simulator. The window classes keep them as data on
// their actions, so that a command reaches the same handler whether it comes
// from a menu, a key or a test.

// The main menu: the five main commands, broadcast to the views as hints.
inline constexpr int ID_COMM_CONFIG = 32772;
inline constexpr int ID_SML_OPEN = 32773;
inline constexpr int ID_COMM_ENABLE = 32776;
inline constexpr int ID_COMM_CLOSE = 32777;
inline constexpr int ID_SML_SAVE = 32783;

inline constexpr bool IsMainCommand(int id)
{
    return id == ID_SML_OPEN || id == ID_COMM_CONFIG || id == ID_COMM_ENABLE ||
           id == ID_COMM_CLOSE || id == ID_SML_SAVE;
}
inline constexpr int ID_APP_ABOUT = 57664;
inline constexpr int ID_APP_EXIT = 57665;

// The main window's own keys: save, and the next and previous pane.
inline constexpr int ID_FILE_SAVE = 57603;
inline constexpr int ID_NEXT_PANE = 57680;
inline constexpr int ID_PREV_PANE = 57681;

// The message tree's context menu.
inline constexpr int ID_MSG_SEND = 32781;
inline constexpr int ID_MSG_SET_AUTO_REPLY = 32801;
inline constexpr int ID_MSG_NEED_REPLY = 32807;
inline constexpr int ID_MSG_NO_REPLY = 32806;
inline constexpr int ID_MSG_ADD = 32800;
inline constexpr int ID_MSG_MODIFY = 32799;
inline constexpr int ID_MSG_DELETE = 32798;

// The item editor's context menu.
inline constexpr int ID_DATA_ADD = 32790;
inline constexpr int ID_DATA_ADD_LIST = 32791;
inline constexpr int ID_DATA_INSERT_BEFORE = 32817;
inline constexpr int ID_DATA_MODIFY = 32797;
inline constexpr int ID_DATA_MOVE_UP = 32816;
inline constexpr int ID_DATA_MOVE_DOWN = 32815;
inline constexpr int ID_DATA_DELETE = 32788;

// The two events by which Kest's callbacks reach the message tree: each is
// a call handed to the window thread through the bridge, its caller waiting
// until it was handled.
inline constexpr int WM_SECS_RECEIVE = 10181;
inline constexpr int WM_SECS_STATE = 10182;
