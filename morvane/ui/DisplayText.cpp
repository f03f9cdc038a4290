#include "morvane/ui/DisplayText.h"

#include <QByteArrayView>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

constexpr const char* kGbk = "GBK";

// The text shown for the bytes, and whether it was read as GBK.
QString Decode(std::string_view bytes, bool* readAsGbk)
{
    *readAsGbk = false;
    const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(view);
    if (!utf8.hasError())
        return text;
    // Qt's GBK codec comes from ICU; without it the UTF-8 reading with its
    // replacement characters is the best there is.
    QStringDecoder gbk(kGbk, QStringDecoder::Flag::Stateless);
    if (gbk.isValid()) {
        QString gbkText = gbk.decode(view);
        if (!gbk.hasError()) {
            *readAsGbk = true;
            return gbkText;
        }
    }
    return text;
}

}  // namespace

QString DisplayText(std::string_view bytes)
{
    bool readAsGbk = false;
    return Decode(bytes, &readAsGbk);
}

std::string CoreText(const QString& text)
{
    return text.toStdString();
}

std::string EditedText(const QString& text, std::string_view shownFrom)
{
    bool readAsGbk = false;
    if (Decode(shownFrom, &readAsGbk) == text)
        return std::string(shownFrom);
    if (readAsGbk) {
        QStringEncoder gbk(kGbk, QStringEncoder::Flag::Stateless);
        const std::string bytes = QByteArray(gbk.encode(text)).toStdString();
        // Kept only when the bytes show as the text again: a character GBK
        // has no code for would come back as another one.
        if (!gbk.hasError() && DisplayText(bytes) == text)
            return bytes;
    }
    return CoreText(text);
}

QString DisplayLines(std::string_view bytes)
{
    QString text = DisplayText(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}
