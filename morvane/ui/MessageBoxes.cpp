#include "morvane/ui/MessageBoxes.h"

#include <QMessageBox>
#include <QPushButton>

#include "morvane/ui/DisplayText.h"

void MorvaneMessageBox(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Morvane"), text, QMessageBox::Ok,
                    parent);
    box.button(QMessageBox::Ok)->setText(QString::fromUtf8("确定"));
    box.exec();
}

void MorvaneMessageBox(QWidget* parent, const std::string& text)
{
    MorvaneMessageBox(parent, DisplayText(text));
}
