/*
 * Measures a font once; X and Y scale units by the two bases it keeps, truncating, and Rect and
 * Size apply X to horizontal values and Y to vertical ones.
 */
#include "morvane/ui/DialogUnits.h"

#include <QFontMetrics>

DialogUnits::DialogUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The advance of the 52 letters over 26 is twice the average letter width; adding one and
    // halving rounds it, so 390 px gives 15, then 8.
    m_baseX = qMax(1, (letters / 26 + 1) / 2);
    m_baseY = qMax(1, metrics.height());
}

int DialogUnits::X(int units) const
{
    return units * m_baseX / 4;
}

int DialogUnits::Y(int units) const
{
    return units * m_baseY / 8;
}

QRect DialogUnits::Rect(int x, int y, int width, int height) const
{
    return QRect(X(x), Y(y), X(width), Y(height));
}

QSize DialogUnits::Size(int width, int height) const
{
    return QSize(X(width), Y(height));
}
