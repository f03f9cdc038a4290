#pragma once

#include <QString>
#include <string>

class QWidget;

// A message box captioned with the program's name and an OK button, as every
// message of the program is shown. Window thread only.
void MorvaneMessageBox(QWidget* parent, const QString& text);
void MorvaneMessageBox(QWidget* parent, const std::string& text);
