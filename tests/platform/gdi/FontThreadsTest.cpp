/*
 * Checks that one font object can render the same text on four threads at once and give equal
 * coverage each time.
 */
#include "platform/gdi/FontRasterizer.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

TEST(GdiFontRasterizer, OneRasterizerServesSeveralThreads)
{
    FontRequest request;
    request.height = 13;
    auto font = FontRasterizer::Create(request);
    ASSERT_NE(font, nullptr);
    const std::wstring text = L"0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz";
    // Sized before the threads start, so each writes its own element and nothing moves.
    std::vector<TextMask> masks(4);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < masks.size(); ++i)
        threads.emplace_back([&, i] { masks[i] = font->RenderText(text); });
    // The masks are read only after all threads have ended.
    for (auto& t : threads)
        t.join();
    for (const TextMask& m : masks)
        EXPECT_EQ(m.coverage, masks[0].coverage);
}

} // namespace
