// Texts are bytes: shown as UTF-8, and as GBK when they are not UTF-8.
#include <gtest/gtest.h>

#include "morvane/ui/DisplayText.h"

namespace {

TEST(DisplayText, Utf8ThenGbk)
{
    EXPECT_EQ(DisplayText("\xe4\xbd\xa0\xe5\xa5\xbd S1F13"), QString::fromUtf8("你好 S1F13"));
    EXPECT_EQ(DisplayText("\xc4\xe3\xba\xc3 S1F13"), QString::fromUtf8("你好 S1F13"));
    EXPECT_EQ(DisplayText(""), QString());
    EXPECT_EQ(CoreText(QString::fromUtf8("名称")), "\xe5\x90\x8d\xe7\xa7\xb0");
    EXPECT_EQ(DisplayLines("<L[1]\r\n\t<A[1] x >\r\n>"), QStringLiteral("<L[1]\n\t<A[1] x >\n>"));
}

}  // namespace
