#include "morvane/ui/MessageBoxes.h"

#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <string_view>

#include "morvane/ui/DisplayText.h"

namespace {

QString DisplayLinesEach(std::string_view bytes)
{
    QStringList lines;
    size_t start = 0;
    for (size_t lf = bytes.find('\n'); lf != std::string_view::npos; lf = bytes.find('\n', start)) {
        lines << DisplayText(bytes.substr(start, lf - start));
        start = lf + 1;
    }
    lines << DisplayText(bytes.substr(start));
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

void MorvaneMessageBox(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Morvane"), text, QMessageBox::Ok,
                    parent);
    box.button(QMessageBox::Ok)->setText(QString::fromUtf8("确定"));
    box.exec();
}

void MorvaneMessageBox(QWidget* parent, const std::string& text)
{
    MorvaneMessageBox(parent, DisplayLinesEach(text));
}

CSaveChoice MorvaneSaveQuestion(QWidget* parent, const std::string& text)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Morvane"), DisplayLinesEach(text),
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
    default:
        return CSaveChoice::Cancel;
    }
}
