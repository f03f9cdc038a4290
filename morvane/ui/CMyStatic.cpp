/*
 * A label whose style frame gives way to a painted black frame.
 */
#include "morvane/ui/CMyStatic.h"

#include "morvane/ui/FramePainter.h"

CMyStatic::CMyStatic(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    setFrameShape(QFrame::NoFrame);
    // One-pixel margins keep the text off that frame.
    setContentsMargins(1, 1, 1, 1);
}

void CMyStatic::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    PaintBlackFrame(this);
}
