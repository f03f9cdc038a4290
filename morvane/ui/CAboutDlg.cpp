/*
 * Builds the fixed-size about box in dialog units derived from a 12-point font: the icon, three
 * caption lines beside it and a default OK button that accepts.
 */
#include "morvane/ui/CAboutDlg.h"

#include <QLabel>
#include <QPushButton>

#include "morvane/ui/DialogUnits.h"
#include "morvane/ui/MorvaneIcon.h"

#ifndef MORVANE_VERSION
// The build may define MORVANE_VERSION; otherwise "1.0" is shown.
#define MORVANE_VERSION "1.0"
#endif

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8("关于 Morvane"));
    QFont dialogFont = font();
    dialogFont.setPointSize(12);
    setFont(dialogFont);
    const DialogUnits units(dialogFont);
    setFixedSize(units.Size(170, 80));

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("icon"));
    icon->setPixmap(MorvaneIcon().pixmap(32, 32));
    icon->setGeometry(QRect(units.X(14), units.Y(14), 32, 32));

    const QString lines[] = {
        QString::fromUtf8("Morvane，%1 版").arg(QStringLiteral(MORVANE_VERSION)),
        QString::fromUtf8("SECS-II / HSMS 消息模拟器"),
        QString::fromUtf8("收发、自动答复并记录 SECS-II 消息"),
    };
    // Each line is 10 units high and the next starts 12 units lower, so rows begin at 14, 26 and
    // 38, above the button at 59.
    int y = 14;
    for (const QString& text : lines) {
        auto* label = new QLabel(text, this);
        label->setGeometry(units.Rect(42, y, 120, 10));
        y += 12;
    }

    auto* ok = new QPushButton(QString::fromUtf8("确定"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    ok->setGeometry(units.Rect(113, 59, 50, 14));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}
