#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/kest/ItemRoundTrip.h"

TEST(ItemRoundTrip, DecodedTextEncodesToTheSameBytes)
{
    CheckRoundTrips(20240611, 3000);
}

// A received F4 or F8 value keeps its value through the received text,
// whatever its magnitude: random bit patterns cover every exponent. (A NaN
// is read back as a NaN, not with its payload.)
TEST(ItemRoundTrip, FloatsOfEveryMagnitudeKeepTheirValue)
{
    std::mt19937_64 random(20240612);
    for (int i = 0; i < 20000; ++i) {
        const bool single = i % 2 == 0;
        const uint64_t bits = single ? random() & 0xFFFFFFFFu : random();
        if (single ? std::isnan(std::bit_cast<float>(static_cast<uint32_t>(bits)))
                   : std::isnan(std::bit_cast<double>(bits)))
            continue;
        std::vector<unsigned char> body = {static_cast<unsigned char>(single ? 0x91 : 0x81),
                                           static_cast<unsigned char>(single ? 4 : 8)};
        for (int shift = single ? 24 : 56; shift >= 0; shift -= 8)
            body.push_back(static_cast<unsigned char>(bits >> shift));
        std::string text;
        ASSERT_FALSE(DecodeMessageBody(body.data(), body.size(), text)) << ToHex(body);
        std::vector<unsigned char> again;
        ASSERT_EQ(EncodeItemText(text, again), 0) << text;
        ASSERT_EQ(ToHex(again), ToHex(body)) << text;
    }
}
