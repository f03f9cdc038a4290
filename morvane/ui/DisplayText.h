#pragma once

#include <QString>
#include <QStringDecoder>
#include <optional>
#include <string>
#include <string_view>

// Texts are bytes in the core and in library files. They are shown as UTF-8;
// a line that is not valid UTF-8 is read as GBK, so that files written on a
// Chinese Windows read correctly (EncodingRuns). Callable on any thread.
QString DisplayText(std::string_view bytes);

// Reads the lines of a text that are not UTF-8 as DisplayText does: as GBK,
// or where GBK cannot read them, as UTF-8 with replacement characters. One
// GBK decoder serves every line of the text: making one takes longer than
// reading a line, and a message may hold hundreds of thousands of GBK lines.
// One text on one thread.
class NotUtf8Reader
{
public:
    // The text shown for one line; *readAsGbk set when it was read as GBK.
    QString Read(std::string_view bytes, bool* readAsGbk = nullptr);

private:
    // A decoder that tells how many characters it could not read so far:
    // resetting one does not clear its error everywhere.
    class Decoder : public QStringDecoder
    {
    public:
        using QStringDecoder::QStringDecoder;
        qsizetype InvalidChars() const { return state.invalidChars; }
    };

    std::optional<Decoder> m_gbk;  // made for the first line it reads
};

// What the user typed, as the core's bytes (UTF-8).
std::string CoreText(const QString& text);

// What a field that showed the bytes `shownFrom` holds now, as the core's
// bytes: those very bytes while the text is still the one shown; else the
// text in the encoding it was shown from (GBK when the bytes were read as
// GBK and GBK can hold the text, UTF-8 otherwise).
std::string EditedText(const QString& text, std::string_view shownFrom);

// Shown text with CR LF line ends turned into the widgets' line breaks.
QString DisplayLines(std::string_view bytes);
