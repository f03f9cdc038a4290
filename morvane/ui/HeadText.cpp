#include "morvane/ui/HeadText.h"

#include <QStringDecoder>
#include <string_view>

#include "morvane/ui/DisplayText.h"

QString HeadText(const CaptionHead& head)
{
    if (head.whole)
        return DisplayText(head.text);
    const std::string_view text = head.text;
    const size_t lastLine = text.rfind('\n') + 1;  // 0 without a line feed
    QString shown = DisplayText(text.substr(0, lastLine));
    const std::string_view last = text.substr(lastLine);
    const QByteArrayView bytes(last.data(), static_cast<qsizetype>(last.size()));
    if (!head.lastLineUtf8) {
        // Qt's GBK codec comes from ICU; without it, or where the bytes are
        // no GBK either, the UTF-8 reading is the best there is.
        QStringDecoder gbk("GBK", QStringDecoder::Flag::Stateless);
        if (gbk.isValid()) {
            const QString read = gbk.decode(bytes);
            if (!gbk.hasError())
                return shown + read;
        }
    }
    return shown + QString::fromUtf8(bytes);
}
