#pragma once

#include <QString>

class QWidget;

// Saves a picture of the widget as <folder>/<name>.png, making the folder.
// False when it could not be written.
bool SaveScreenshot(QWidget* widget, const QString& folder, const QString& name);
