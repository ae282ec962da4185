/*
 * Compares two bitmaps and puts the outcome into words for a test's failure message.
 * CompareBitmaps first settles whether the two can be compared at all, then walks them row by row,
 * counting the pixels out of tolerance and keeping the place and colours of the first one.
 * Describe turns that result into one line of text.
 */
#include "platform/gdi/BitmapCompare.h"

#include <cstdio>
#include <cstdlib>

BitmapDifference CompareBitmaps(const CBitmap& expected, const CBitmap& actual, int tolerance)
{
    BitmapDifference result;
    result.sameSize = expected.IsCreated() && actual.IsCreated() &&
                      expected.Width() == actual.Width() && expected.Height() == actual.Height();
    // Past this point both bitmaps exist and share one size, so the same loop bounds serve both
    // GetPixel calls.
    if (!result.sameSize)
        return result;
    for (int y = 0; y < expected.Height(); ++y) {
        for (int x = 0; x < expected.Width(); ++x) {
            const COLORREF e = expected.GetPixel(x, y);
            const COLORREF a = actual.GetPixel(x, y);
            // Channels are judged one by one, not summed: with tolerance 2, values 100 and 102
            // match but 100 and 103 differ.
            const bool differs = std::abs(GetRValue(e) - GetRValue(a)) > tolerance ||
                                 std::abs(GetGValue(e) - GetGValue(a)) > tolerance ||
                                 std::abs(GetBValue(e) - GetBValue(a)) > tolerance;
            if (!differs)
                continue;
            if (result.differingPixels == 0) {
                result.firstX = x;
                result.firstY = y;
                result.expected = e;
                result.actual = a;
            }
            ++result.differingPixels;
        }
    }
    return result;
}

std::string BitmapDifference::Describe() const
{
    if (!sameSize)
        return "the bitmaps differ in size (or one is empty)";
    if (differingPixels == 0)
        return "the bitmaps match";
    char text[160];
    // A COLORREF holds blue in its high byte, so RGB(1, 2, 3) prints as 0x030201.
    std::snprintf(text, sizeof text, "%ld pixels differ, first at (%d, %d): expected 0x%06X, got 0x%06X",
                  differingPixels, firstX, firstY, static_cast<unsigned>(expected),
                  static_cast<unsigned>(actual));
    return text;
}
