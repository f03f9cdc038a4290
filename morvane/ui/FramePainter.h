#pragma once

class QWidget;

// Draws the one-pixel black frame that the framed controls show in place of
// the style's own frame, round the whole widget.
void PaintBlackFrame(QWidget* widget);
