#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "kest/codec/ItemDecoder.h"
#include "kest/codec/ItemEncoder.h"
#include "kest/codec/NumberText.h"
#include "tests/kest/HexBytes.h"
#include "tests/kest/ItemRoundTrip.h"

// Number text must not follow the process locale: a GUI toolkit may set one
// with a decimal comma. The test set-up generates de_DE.UTF-8; without it
// this test fails rather than passing unchecked.
class DecimalCommaLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
            << "locale de_DE.UTF-8 is missing: run scripts/install-deps";
        ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(DecimalCommaLocale, FloatsAreReadAndWrittenWithAPoint)
{
    std::vector<unsigned char> body;
    ASSERT_EQ(EncodeItemText("L {F4 1.5 -0.25} {F8 1234.5678 2,5}", body), 0);
    EXPECT_EQ(ToHex(body), "01 02 91 08 3F C0 00 00 BE 80 00 00 "
                           "81 10 40 93 4A 45 6D 5C FA AD 40 00 00 00 00 00 00 00");
    std::string text;
    ASSERT_FALSE(DecodeMessageBody(body.data(), body.size(), text));
    EXPECT_EQ(text, "L:2 {F4:2 1.500000 -0.250000 } {F8:2 1234.567800 2.000000 }");
    const std::vector<unsigned char> small = HexBytes("81 08 3E 80 82 3F 71 15 52 33");
    ASSERT_FALSE(DecodeMessageBody(small.data(), small.size(), text));
    EXPECT_EQ(text, "F8:1 1.23e-07 ");
    EXPECT_EQ(ReadDouble(" 3.75e1"), 37.5);
    EXPECT_EQ(ReadInt32(" -42"), -42);
}

TEST_F(DecimalCommaLocale, RoundTripsHoldToo)
{
    CheckRoundTrips(7, 500);
}
