#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kest/codec/ItemDecoder.h"
#include "kest/codec/ItemEncoder.h"
#include "tests/kest/HexBytes.h"
#include "tests/kest/RandomItemText.h"

// Encodes random item text, decodes the bytes and encodes the decoded text
// again: both encodings must be the same bytes, and every strict prefix of
// the body must be illegal.
inline void CheckRoundTrips(uint64_t seed, int count)
{
    RandomItemText random(seed);
    for (int i = 0; i < count; ++i) {
        const std::string itemText = random.Item();
        std::vector<unsigned char> body;
        ASSERT_EQ(EncodeItemText(itemText, body), 0) << itemText;
        std::string received;
        ASSERT_FALSE(DecodeMessageBody(body.data(), body.size(), received)) << ToHex(body);
        std::vector<unsigned char> again;
        ASSERT_EQ(EncodeItemText(received, again), 0) << received;
        ASSERT_EQ(ToHex(again), ToHex(body)) << "item text: " << itemText
                                              << "\nreceived text: " << received;
        for (std::size_t n = 1; n < body.size(); ++n) {
            std::string text;
            ASSERT_TRUE(DecodeMessageBody(body.data(), n, text)) << ToHex(body) << " cut to " << n;
        }
    }
}
