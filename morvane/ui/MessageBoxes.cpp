#include "morvane/ui/MessageBoxes.h"

#include <QMessageBox>

#include "morvane/ui/DisplayText.h"

void MorvaneMessageBox(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Morvane"), text, QMessageBox::Ok,
                    parent);
    box.exec();
}

void MorvaneMessageBox(QWidget* parent, const std::string& text)
{
    MorvaneMessageBox(parent, DisplayText(text));
}
