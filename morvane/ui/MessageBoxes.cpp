/*
 * Builds modal QMessageBoxes with Chinese button captions. The std::string overloads decode core
 * bytes with DisplayText first, and the save question maps the clicked button to a CSaveChoice.
 */
#include "morvane/ui/MessageBoxes.h"

#include <QMessageBox>
#include <QPushButton>

#include "morvane/ui/DisplayText.h"

void MorvaneMessageBox(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Morvane"), text, QMessageBox::Ok,
                    parent);
    // Only the caption changes; the button keeps its OK role and result.
    box.button(QMessageBox::Ok)->setText(QString::fromUtf8("确定"));
    box.exec();
}

void MorvaneMessageBox(QWidget* parent, const std::string& text)
{
    MorvaneMessageBox(parent, DisplayText(text));
}

CSaveChoice MorvaneSaveQuestion(QWidget* parent, const std::string& text)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Morvane"), DisplayText(text),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    box.button(QMessageBox::Yes)->setText(QString::fromUtf8("是(&Y)"));
    box.button(QMessageBox::No)->setText(QString::fromUtf8("否(&N)"));
    box.button(QMessageBox::Cancel)->setText(QString::fromUtf8("取消"));
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return CSaveChoice::Save;
    case QMessageBox::No:
        return CSaveChoice::Discard;
    // Any other result, from Cancel, Escape or closing the box, cancels.
    default:
        return CSaveChoice::Cancel;
    }
}
