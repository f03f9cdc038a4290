#pragma once

#include <QIcon>

// The program's icon: two arrows, one out and one back, on a blue tile,
// drawn in the sizes a window manager asks for.
QIcon MorvaneIcon();
