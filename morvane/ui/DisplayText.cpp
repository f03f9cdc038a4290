#include "morvane/ui/DisplayText.h"

#include <QByteArrayView>
#include <QStringDecoder>
#include <QStringEncoder>

#include "morvane/app/DisplayEncoding.h"

namespace {

constexpr const char* kGbk = "GBK";

// The text shown for the bytes, each line in its own encoding
// (EncodingRuns), and whether a line was read as GBK.
QString Decode(std::string_view bytes, bool* readAsGbk)
{
    *readAsGbk = false;
    QString text;
    NotUtf8Reader notUtf8;
    for (const EncodingRun& run : EncodingRuns(bytes)) {
        if (run.utf8)
            text += QString::fromUtf8(run.bytes.data(), static_cast<qsizetype>(run.bytes.size()));
        else
            text += notUtf8.Read(run.bytes, readAsGbk);
    }
    return text;
}

}  // namespace

QString NotUtf8Reader::Read(std::string_view bytes, bool* readAsGbk)
{
    const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (!m_gbk)
        m_gbk.emplace(kGbk, QStringDecoder::Flag::Stateless);
    // Qt's GBK codec comes from ICU; without it the UTF-8 reading with its
    // replacement characters is the best there is.
    if (m_gbk->isValid()) {
        m_gbk->resetState();  // each line on its own
        const qsizetype invalidBefore = m_gbk->InvalidChars();
        QString gbkText = m_gbk->decode(view);
        if (m_gbk->InvalidChars() == invalidBefore) {
            if (readAsGbk != nullptr)
                *readAsGbk = true;
            return gbkText;
        }
    }
    return QString::fromUtf8(view);
}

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
