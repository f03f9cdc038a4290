// The item text a send's workers share: every byte as the library held it,
// zero-terminated, however it was made.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "morvane/app/ItemText.h"

namespace {

TEST(ItemText, CopiesAndTakesEveryByte)
{
    for (const size_t size : {size_t{0}, size_t{11}, ItemText::kLargePagesFrom - 1,
                              ItemText::kLargePagesFrom, 3 * ItemText::kLargePagesFrom + 5}) {
        SCOPED_TRACE(size);
        std::string text(size, ' ');
        for (size_t i = 0; i < size; ++i)
            text[i] = static_cast<char>('!' + i * 7 % 200);  // non-ASCII bytes too, never zero
        const auto copy = ItemText::Copy(text);
        EXPECT_EQ(copy->size(), size);
        EXPECT_EQ(copy->View(), text);
        EXPECT_EQ(std::strlen(copy->c_str()), size);
        const auto taken = ItemText::Take(text);
        EXPECT_EQ(taken->View(), text);
        EXPECT_EQ(std::strlen(taken->c_str()), size);
    }
}

}  // namespace
