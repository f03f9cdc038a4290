/*
 * Counts the lines that fit the room's height from the measured spacing of one and of two lines,
 * then cuts the list and elides each line.
 */
#include "morvane/ui/ToolTipText.h"

#include <QFontMetrics>
#include <QStringList>
#include <algorithm>

QString FitToolTip(const QString& text, const QFontMetrics& metrics, const QSize& room)
{
    // Lines stand as far apart as a text of several lines is drawn.
    const int first = metrics.size(0, QStringLiteral("x")).height();
    const int step = std::max(1, metrics.size(0, QStringLiteral("x\nx")).height() - first);
    // At least two lines, so a cut list still shows a line and the mark; first 16, step 14 and
    // height 60 give 1 + 44/14 = 4 lines.
    const qsizetype fitting = std::max(2, 1 + (room.height() - first) / step);
    QStringList lines = QString(text).replace(QLatin1Char('\t'), QStringLiteral("    "))
                            .split(QLatin1Char('\n'));
    if (lines.size() > fitting) {
        lines.resize(fitting - 1);
        lines.append(QStringLiteral("…"));
    }
    for (QString& line : lines)
        line = metrics.elidedText(line, Qt::ElideRight, room.width());
    return lines.join(QLatin1Char('\n'));
}
