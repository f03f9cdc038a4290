#pragma once

#include <QFont>
#include <QRect>

// Converts the dialog units in which the dialogs are laid out into pixels of
// the dialog's font: a horizontal unit is a quarter of the font's average
// letter width, a vertical unit an eighth of its height.
class DialogUnits
{
public:
    explicit DialogUnits(const QFont& font);

    int X(int units) const;
    int Y(int units) const;
    QRect Rect(int x, int y, int width, int height) const;
    QSize Size(int width, int height) const;

private:
    int m_baseX;
    int m_baseY;
};
