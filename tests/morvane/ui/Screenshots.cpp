#include "Screenshots.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

bool SaveScreenshot(QWidget* widget, const QString& folder, const QString& name)
{
    if (!QDir().mkpath(folder))
        return false;
    return widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}
