#include "FakeArtwork.h"
#include "ScreenBuffer.h"
#include "ui/ButtonPictures.h"
#include "ui/CMyButton.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// The bar button over flat test pictures that name their id by colour.
class BarButtonDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetResourceBitmapLoader([this](UINT id, CBitmap& out) {
            if (missing.count(static_cast<int>(id)) != 0)
                return false;
            CBitmap* picture = artwork.Picture(static_cast<int>(id));
            if (picture == nullptr)
                return false;
            return out.CreateBitmap(picture->Width(), picture->Height(), 1, 32, picture->Bits());
        });
    }
    void TearDown() override { SetResourceBitmapLoader(nullptr); }

    // Draws the button's pictures for `state` at (10, 10) with the given side.
    void Draw(int controlId, bool large, UINT state, int side)
    {
        const ButtonPictureIds ids = BarButtonPictures(controlId, large);
        button.LoadBitmaps(static_cast<UINT>(ids.normal), static_cast<UINT>(ids.selected),
                           static_cast<UINT>(ids.focused), static_cast<UINT>(ids.disabled));
        DRAWITEMSTRUCT item;
        item.CtlID = static_cast<UINT>(controlId);
        item.itemState = state;
        item.hDC = &buffer.dc;
        item.rcItem = {10, 10, 10 + side, 10 + side};
        button.DrawItem(&item);
    }

    fake::Artwork artwork;
    std::set<int> missing;
    CMyButton button;
    ScreenBuffer buffer{120, 120};
};

TEST_F(BarButtonDraw, PictureFollowsTheState)
{
    const struct {
        int control;
        bool large;
        UINT state;
        int expectedId;
    } cases[] = {
        {VIEW_BUTTON_ID, false, ODS_SELECTED | ODS_FOCUS, 179}, // pressed wins over focused
        {VIEW_BUTTON_ID, false, ODS_FOCUS, 179},
        {VIEW_BUTTON_ID, false, ODS_DISABLED, 172},
        {VIEW_BUTTON_ID, false, 0, 133},
        {DETAIL_BUTTON_ID, true, ODS_SELECTED, 182},
        {DETAIL_BUTTON_ID, true, ODS_DISABLED, 165},
        {DETAIL_BUTTON_ID, true, 0, 132},
        {EXIT_BUTTON_ID, false, ODS_DISABLED, 129}, // Exit's disabled picture is its normal one
        {HOME_BUTTON_ID, true, ODS_DISABLED, 169},
    };
    for (const auto& c : cases) {
        const int side = c.large ? 96 : 48;
        Draw(c.control, c.large, c.state, side);
        const COLORREF expected = fake::ButtonColour(c.expectedId);
        EXPECT_EQ(buffer.Count({10, 10, 10 + side, 10 + side}, expected), side * side)
            << "control " << c.control << " state " << c.state << ": expected picture " << c.expectedId;
    }
}

TEST_F(BarButtonDraw, MissingStatePictureFallsBackToNormal)
{
    missing = {179};
    Draw(VIEW_BUTTON_ID, false, ODS_SELECTED | ODS_FOCUS, 48);
    EXPECT_EQ(buffer.At(30, 30), fake::ButtonColour(133));
}

TEST_F(BarButtonDraw, MissingNormalPictureDrawsNothing)
{
    missing = {133};
    Draw(VIEW_BUTTON_ID, false, ODS_DISABLED, 48);
    EXPECT_EQ(buffer.Count({0, 0, 120, 120}, RGB(0, 0, 0)), 120 * 120);
}

TEST_F(BarButtonDraw, PictureIsStretchedToTheButton)
{
    // 98 x 98 onto 96 x 96: the whole button and nothing outside it.
    Draw(VIEW_BUTTON_ID, true, 0, 96);
    EXPECT_EQ(buffer.Count({10, 10, 106, 106}, fake::ButtonColour(134)), 96 * 96);
    EXPECT_EQ(buffer.At(9, 9), RGB(0, 0, 0));
    EXPECT_EQ(buffer.At(106, 106), RGB(0, 0, 0));
}

TEST_F(BarButtonDraw, SameSizePictureIsCopiedPixelForPixel)
{
    // A picture with a pattern, so a shifted or resampled copy would show.
    SetResourceBitmapLoader([](UINT id, CBitmap& out) {
        if (id != 133)
            return false;
        std::vector<std::uint32_t> pixels(48 * 48);
        for (int i = 0; i < 48 * 48; ++i)
            pixels[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>((i * 2654435761u) & 0xFFFFFF);
        return out.CreateBitmap(48, 48, 1, 32, pixels.data());
    });
    Draw(VIEW_BUTTON_ID, false, 0, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
            ASSERT_EQ(buffer.At(10 + x, 10 + y), button.m_bitmap.GetPixel(x, y)) << x << ", " << y;
}

// Pictures with a pattern that names their id, at the catalogue's sizes, counting loads.
class PatternedButton : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetResourceBitmapLoader([this](UINT id, CBitmap& out) {
            ++loads;
            CBitmap* flat = artwork.Picture(static_cast<int>(id));
            if (flat == nullptr)
                return false;
            const int w = flat->Width(), h = flat->Height();
            std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w * h));
            for (int i = 0; i < w * h; ++i)
                pixels[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(((i + 7919 * id) * 2654435761u) & 0xFFFFFF);
            return out.CreateBitmap(w, h, 1, 32, pixels.data());
        });
    }
    void TearDown() override { SetResourceBitmapLoader(nullptr); }

    static void DrawOnto(CMyButton& b, ScreenBuffer& into, UINT state, int side)
    {
        DRAWITEMSTRUCT item;
        item.itemState = state;
        item.hDC = &into.dc;
        item.rcItem = {5, 7, 5 + side, 7 + side};
        b.DrawItem(&item);
    }

    fake::Artwork artwork;
    int loads = 0;
};

TEST_F(PatternedButton, PicturesAreLoadedAgainOnlyWhenTheirIdsOrThePicturesChange)
{
    CMyButton button;
    const ButtonPictureIds small = BarButtonPictures(VIEW_BUTTON_ID, false);
    const ButtonPictureIds large = BarButtonPictures(VIEW_BUTTON_ID, true);
    // Four pictures, the focused one the selected one's: three loads.
    EXPECT_TRUE(button.ShowPictures(small));
    EXPECT_EQ(loads, 3);
    EXPECT_TRUE(button.ShowPictures(small));
    EXPECT_EQ(loads, 3) << "the same set is kept";
    EXPECT_TRUE(button.ShowPictures(large));
    EXPECT_EQ(loads, 6);
    EXPECT_EQ(button.m_bitmap.Width(), 98);
    // Pictures loaded behind its back are replaced by the set asked for.
    button.LoadBitmaps(129, 190, 190, 129);
    loads = 0;
    EXPECT_TRUE(button.ShowPictures(large));
    EXPECT_EQ(loads, 3);
    CMyButton reference;
    reference.LoadBitmaps(static_cast<UINT>(large.normal));
    EXPECT_EQ(button.m_bitmap.GetPixel(3, 3), reference.m_bitmap.GetPixel(3, 3));
    // A normal picture that cannot be loaded is asked for again next time.
    artwork.missing = {133};
    CMyButton broken;
    loads = 0;
    EXPECT_FALSE(broken.ShowPictures(small));
    EXPECT_FALSE(broken.ShowPictures(small));
    EXPECT_EQ(loads, 2);
}

// A button that keeps its scaled picture, and loads a picture its set names twice once, draws
// what a fresh one with all four pictures loaded would, through every change of state, size
// and set, for a button whose focused picture is its selected one (View) and one whose
// disabled picture is also its normal one (Exit).
TEST_F(PatternedButton, KeptScaledPictureDrawsLikeAFreshStretch)
{
    struct Draw {
        bool large;
        UINT state;
        int side;
    };
    const Draw draws[] = {
        {true, 0, 96},           {true, 0, 96},   {true, ODS_SELECTED, 96}, {true, ODS_FOCUS, 96},
        {true, ODS_DISABLED, 96}, {true, 0, 100},  {true, 0, 96},           {false, 0, 48},
        {false, ODS_FOCUS, 96},   {true, ODS_DISABLED, 40},
    };
    for (const int control : {VIEW_BUTTON_ID, EXIT_BUTTON_ID}) {
        SCOPED_TRACE(control);
        CMyButton kept;
        ScreenBuffer keptTarget(60, 60);
        for (const Draw& d : draws) {
            const ButtonPictureIds ids = BarButtonPictures(control, d.large);
            kept.ShowPictures(ids);
            DrawOnto(kept, keptTarget, d.state, d.side);

            CMyButton fresh;
            fresh.LoadBitmaps(static_cast<UINT>(ids.normal), static_cast<UINT>(ids.selected),
                              static_cast<UINT>(ids.focused), static_cast<UINT>(ids.disabled));
            ScreenBuffer freshTarget(60, 60);
            DrawOnto(fresh, freshTarget, d.state, d.side);
            // The button's rectangle; what earlier, larger draws left outside it does not count.
            for (int y = 7; y < 7 + d.side; ++y)
                for (int x = 5; x < 5 + d.side; ++x)
                    ASSERT_EQ(keptTarget.At(x, y), freshTarget.At(x, y))
                        << "large " << d.large << " state " << d.state << " side " << d.side << " at " << x << ", " << y;
        }
    }
}

} // namespace
