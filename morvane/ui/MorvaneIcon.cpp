/*
 * Paints the application icon at five sizes into one QIcon: a rounded square tile holding two
 * arrows, the upper one pointing right and the lower one left, with all proportions scaling with
 * the tile.
 */
#include "morvane/ui/MorvaneIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// One arrow along y, pointing right when `right`, in a tile of `size` pixels.
void DrawArrow(QPainter& painter, qreal size, qreal y, bool right, const QColor& color)
{
    const qreal left = size * 0.2;
    const qreal end = size * 0.8;
    const qreal head = size * 0.16;
    // The stroke is a twelfth of the tile, never under 1.5 px: 16 px gives 1.5 and 48 px gives 4.
    painter.setPen(QPen(color, qMax<qreal>(1.5, size / 12), Qt::SolidLine, Qt::RoundCap,
                        Qt::RoundJoin));
    painter.drawLine(QPointF(left, y), QPointF(end, y));
    const qreal tip = right ? end : left;
    // Each head stroke runs back from the tip by `head` both along and across the shaft, so the
    // two meet at a right angle.
    const qreal back = right ? end - head : left + head;
    painter.drawLine(QPointF(tip, y), QPointF(back, y - head));
    painter.drawLine(QPointF(tip, y), QPointF(back, y + head));
}

QPixmap DrawTile(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    // Inset by half a pixel so the antialiased edge lands on pixel centres.
    tile.addRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 6.0, size / 6.0);
    painter.fillPath(tile, QColor(0x1f, 0x4e, 0x8c));
    DrawArrow(painter, size, size * 0.36, true, QColor(0xff, 0xd2, 0x4a));
    DrawArrow(painter, size, size * 0.66, false, Qt::white);
    return pixmap;
}

}  // namespace

QIcon MorvaneIcon()
{
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64})
        icon.addPixmap(DrawTile(size));
    return icon;
}
