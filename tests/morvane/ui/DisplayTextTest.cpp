// Texts are bytes: shown as UTF-8, and as GBK when they are not UTF-8.
#include <gtest/gtest.h>

#include "UiTestHelpers.h"
#include "morvane/ui/DisplayText.h"
#include "morvane/ui/MessageBoxes.h"

namespace {

TEST(DisplayText, Utf8ThenGbk)
{
    EXPECT_EQ(DisplayText("\xe4\xbd\xa0\xe5\xa5\xbd S1F13"), QString::fromUtf8("你好 S1F13"));
    EXPECT_EQ(DisplayText("\xc4\xe3\xba\xc3 S1F13"), QString::fromUtf8("你好 S1F13"));
    EXPECT_EQ(DisplayText(""), QString());
    EXPECT_EQ(CoreText(QString::fromUtf8("名称")), "\xe5\x90\x8d\xe7\xa7\xb0");
    EXPECT_EQ(DisplayLines("<L[1]\r\n\t<A[1] x >\r\n>"), QStringLiteral("<L[1]\n\t<A[1] x >\n>"));
}

// A UTF-8 text and a GBK text in one message each read right, whichever
// comes first: the encoding is chosen for each line.
TEST(DisplayText, EachLineInItsOwnEncoding)
{
    const std::string utf8 = "\t<A[6] \xe4\xbd\xa0\xe5\xa5\xbd >";
    const std::string gbk = "\t<A[4] \xc4\xe3\xba\xc3 >";
    const QString hello = QString::fromUtf8("\t<A[%1] 你好 >");
    EXPECT_EQ(DisplayLines("<L[2] \r\n" + utf8 + "\r\n" + gbk + "\r\n>"),
              QStringLiteral("<L[2] \n%1\n%2\n>").arg(hello.arg(6), hello.arg(4)));
    EXPECT_EQ(DisplayText(gbk + "\n" + utf8), hello.arg(4) + QLatin1Char('\n') + hello.arg(6));
}

// A box that names a GBK message among UTF-8 text shows both: each line is
// read on its own.
TEST(DisplayText, AMessageBoxReadsEachLineOnItsOwn)
{
    const std::vector<QString> texts = CaptureMessageBoxes([] {
        MorvaneMessageBox(nullptr, std::string("\xe6\x97\xa0\xe6\xb3\x95\xe4\xbf\x9d\xe5\xad\x98\n"
                                               "S1F1 \"\xc4\xe3\xba\xc3\"\nS2F1 \"\xe4\xbd\xa0\""));
    });
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], QString::fromUtf8("无法保存\nS1F1 \"你好\"\nS2F1 \"你\""));
}

// A text of many lines, GBK, UTF-8 and lines neither reads, is read with one
// GBK decoder, line by line: a line GBK cannot read (a lead byte before a
// blank) shows as UTF-8 with replacement characters, and the GBK lines after
// it read as GBK again.
TEST(DisplayText, ManyLinesEachReadOnItsOwn)
{
    const std::string gbk = "\t<A[4] \xC4\xE3\xBA\xC3 >";
    const std::string utf8 = "\t<A[6] \xE4\xBD\xA0\xE5\xA5\xBD >";
    const std::string neither = "\t<A[2] \x81 >";
    const QString hello = QString::fromUtf8("\t<A[%1] 你好 >");
    const QString unreadable = QString::fromUtf8("\t<A[2] \xEF\xBF\xBD >");
    std::string bytes = "<L[60000] ";
    QString shown = QStringLiteral("<L[60000] ");
    for (int i = 0; i < 20000; ++i) {
        bytes += "\r\n" + gbk + "\r\n" + neither + "\r\n" + utf8;
        shown += QLatin1Char('\n') + hello.arg(4) + QLatin1Char('\n') + unreadable +
                 QLatin1Char('\n') + hello.arg(6);
    }
    bytes += "\r\n>";
    shown += QStringLiteral("\n>");
    EXPECT_TRUE(DisplayLines(bytes) == shown);
}

}  // namespace
