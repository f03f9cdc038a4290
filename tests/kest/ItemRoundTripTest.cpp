#include <gtest/gtest.h>

#include "tests/kest/ItemRoundTrip.h"

TEST(ItemRoundTrip, DecodedTextEncodesToTheSameBytes)
{
    CheckRoundTrips(20240611, 3000);
}
