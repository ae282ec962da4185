// A bitmap's pixel memory: its own (zeroed or filled), a copy that owns what it copied, and
// memory lent by another, held only as long as it is used.
#include "platform/gdi/GdiObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Also true for an empty store, as all_of is over an empty range, so it proves nothing about the
// size.
bool AllAre(const PixelStore& pixels, std::uint32_t value)
{
    return std::all_of(pixels.begin(), pixels.end(), [value](std::uint32_t p) { return p == value; });
}

TEST(PixelStore, OwnPixelsAreZeroedOrFilledAndAssignedAgainFromScratch)
{
    struct Case {
        std::size_t count;
        std::uint32_t value;
    };
    const Case cases[] = {{1, 0}, {640 * 480, 0}, {7, 0x00123456u}, {1 << 20, 0x00FFFFFFu}, {0, 5}};
    PixelStore pixels;
    // One store goes through the cases in order, so assign has to cope with what the last case
    // left: it grows to 307200 pixels, shrinks to 7, grows to 1048576 and ends empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        pixels.assign(c.count, c.value);
        EXPECT_EQ(pixels.size(), c.count);
        EXPECT_EQ(pixels.data() == nullptr, c.count == 0);
        EXPECT_TRUE(AllAre(pixels, c.value));
        EXPECT_FALSE(pixels.Borrowed());
        // With a count of 0 the index would wrap round to the largest size_t.
        if (c.count > 0)
            pixels[c.count - 1] = 9; // gone with the next case's assign
    }
}

TEST(PixelStore, ACopyOwnsWhatItCopied)
{
    PixelStore original;
    original.assign(16, 0);
    for (std::size_t i = 0; i < original.size(); ++i)
        original[i] = static_cast<std::uint32_t>(i);
    PixelStore copy(original);
    ASSERT_EQ(copy.size(), 16u);
    EXPECT_NE(copy.data(), original.data());
    EXPECT_TRUE(std::equal(copy.begin(), copy.end(), original.begin()));
    copy[3] = 99;
    EXPECT_EQ(original[3], 3u);
    const PixelStore& same = copy;
    // An assignment that let its own pixels go before copying would lose the 99 written above.
    copy = same; // onto itself: unchanged
    EXPECT_EQ(copy[3], 99u);
    PixelStore empty;
    copy = empty;
    EXPECT_EQ(copy.size(), 0u);
    EXPECT_EQ(copy.data(), nullptr);
}

TEST(PixelStore, LentMemoryIsHeldWhileBorrowedAndCopiedIntoOwnMemory)
{
    auto lent = std::make_shared<std::vector<std::uint32_t>>(8, 7u);
    PixelStore pixels;
    pixels.Borrow(lent->data(), lent->size(), lent);
    EXPECT_TRUE(pixels.Borrowed());
    EXPECT_EQ(pixels.data(), lent->data());
    // Two owners: the local pointer and the one the store keeps from Borrow's third argument.
    EXPECT_EQ(lent.use_count(), 2);
    pixels[0] = 1;
    EXPECT_EQ((*lent)[0], 1u) << "drawn into the lent memory itself";

    const PixelStore copy(pixels);
    EXPECT_FALSE(copy.Borrowed());
    EXPECT_NE(copy.data(), lent->data());
    EXPECT_EQ(copy[0], 1u);
    EXPECT_EQ(lent.use_count(), 2) << "a copy holds nothing of the lender";

    pixels.assign(4, 0);
    EXPECT_FALSE(pixels.Borrowed());
    EXPECT_EQ(lent.use_count(), 1) << "its own pixels let the lent memory go";
    EXPECT_TRUE(AllAre(pixels, 0));
    // A null pointer gives an empty store that is not borrowed, whatever count comes with it; here
    // the 10 is ignored and the four own pixels are gone.
    pixels.Borrow(nullptr, 10, nullptr);
    EXPECT_EQ(pixels.size(), 0u);
    EXPECT_FALSE(pixels.Borrowed());
}

} // namespace
