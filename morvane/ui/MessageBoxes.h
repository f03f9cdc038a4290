#pragma once

#include <QString>
#include <string>

#include "morvane/app/CSxFyTreeUi.h"

class QWidget;

// A message box captioned with the program's name and an OK button, as every
// message of the program is shown. Window thread only.
void MorvaneMessageBox(QWidget* parent, const QString& text);
// The core's bytes, shown by DisplayText: a line naming a message in GBK
// stands beside lines of UTF-8 text.
void MorvaneMessageBox(QWidget* parent, const std::string& text);

// The question whether to save a changed library: "是(&Y)" saves, "否(&N)"
// discards, "取消" (and Escape, and closing the box) cancels.
CSaveChoice MorvaneSaveQuestion(QWidget* parent, const std::string& text);
