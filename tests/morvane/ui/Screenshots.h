#pragma once

#include <QString>

class QRect;
class QWidget;

// Saves a picture of the widget as <folder>/<name>.png, making the folder.
// False when it could not be written.
bool SaveScreenshot(QWidget* widget, const QString& folder, const QString& name);

// Saves a picture of an area of the screen as <folder>/<name>.png: whatever
// stands there, pop-up menus and message boxes over a window included.
bool SaveScreenArea(const QRect& area, const QString& folder, const QString& name);
