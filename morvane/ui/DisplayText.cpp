#include "morvane/ui/DisplayText.h"

#include <QByteArrayView>
#include <QStringDecoder>

QString DisplayText(std::string_view bytes)
{
    const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(view);
    if (!utf8.hasError())
        return text;
    // Qt's GBK codec comes from ICU; without it the UTF-8 reading with its
    // replacement characters is the best there is.
    QStringDecoder gbk("GBK", QStringDecoder::Flag::Stateless);
    if (gbk.isValid()) {
        QString gbkText = gbk.decode(view);
        if (!gbk.hasError())
            return gbkText;
    }
    return text;
}

std::string CoreText(const QString& text)
{
    return text.toStdString();
}

QString DisplayLines(std::string_view bytes)
{
    QString text = DisplayText(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}
