/*
 * Pins that positive Win32 codes keep their low 16 bits under 0x8007, while zero and negative
 * values pass unchanged.
 */
#include "core/Status.h"

#include <gtest/gtest.h>

TEST(HresultFromWin32, FoldsPositiveCodesAndKeepsOthers)
{
    EXPECT_EQ(static_cast<std::uint32_t>(HresultFromWin32(2)), 0x80070002u);
    EXPECT_EQ(static_cast<std::uint32_t>(HresultFromWin32(0x12345)), 0x80072345u);
    EXPECT_EQ(HresultFromWin32(0), 0);
    EXPECT_EQ(HresultFromWin32(-7), -7);
    EXPECT_TRUE(Failed(E_FAIL));
    EXPECT_TRUE(Succeeded(S_OK));
}
