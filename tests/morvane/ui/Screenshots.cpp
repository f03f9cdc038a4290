/*
 * Both helpers create the folder first and write <name>.png there, returning false if either step
 * fails; one renders the widget itself, the other copies a rectangle of the primary screen.
 */
#include "Screenshots.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QPixmap>
#include <QWidget>

bool SaveScreenshot(QWidget* widget, const QString& folder, const QString& name)
{
    if (!QDir().mkpath(folder))
        return false;
    return widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

bool SaveScreenArea(const QRect& area, const QString& folder, const QString& name)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !QDir().mkpath(folder))
        return false;
    // Window id 0 is the whole screen, cropped here to the area.
    const QPixmap picture = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    return picture.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}
