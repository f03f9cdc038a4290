/*
 * Outlines the widget's rectangle in black, pulled in by one pixel at the right and bottom so
 * those edges show.
 */
#include "morvane/ui/FramePainter.h"

#include <QPainter>
#include <QWidget>

void PaintBlackFrame(QWidget* widget)
{
    QPainter painter(widget);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(widget->rect().adjusted(0, 0, -1, -1));
}
