#pragma once

#include <QSize>
#include <QString>

class QFontMetrics;

// A tooltip text cut to fit a room (the screen, less a margin): at most the
// lines that fit its height, the last of them "…" when lines were left out,
// and each line elided at the right to its width. Tabs become four blanks,
// so that a line measures as it is drawn. Window thread only.
QString FitToolTip(const QString& text, const QFontMetrics& metrics, const QSize& room);
