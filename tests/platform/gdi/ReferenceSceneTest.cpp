// One scene with every primitive, checked against a reviewed reference image, so that any
// change to how pixels are drawn shows up here before it shows up in every screen.
// KELVANE_UPDATE_REFERENCES=1 rewrites the reference instead (review the picture, then commit).
#include "platform/gdi/BitmapCompare.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/PngFile.h"

#include "tests/platform/gdi/GdiTestSupport.h"
#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Built from the source directory, so the working directory doesn't matter and an update rewrites
// the picture in the source tree.
const std::string REFERENCE = std::string(KELVANE_SOURCE_DIR) + "/tests/platform/gdi/reference/scene.png";

// Has to return void, because ASSERT_TRUE below leaves the function with a plain return. Later
// shapes cover earlier ones, so changing the order of the calls can change the picture.
void DrawScene(CDC& dc)
{
    dc.FillSolidRect(0, 0, 240, 200, RGB(132, 132, 132));
    dc.FillSolidRect(0, 0, 240, 152, RGB(99, 99, 99));

    CPen white(PS_SOLID, 1, RGB(255, 255, 255)), wide(PS_SOLID, 2, RGB(255, 255, 255));
    CPen thick(PS_SOLID, 3, RGB(89, 89, 89)), orange(PS_SOLID, 1, RGB(247, 148, 30));
    CBrush orangeBrush(RGB(247, 148, 30)), dark(RGB(51, 47, 48)), green(RGB(0, 200, 0));
    // The first pen and brush are kept and selected again at the end, before the local ones are
    // destroyed.
    CPen* oldPen = dc.SelectObject(&white);
    CBrush* oldBrush = dc.SelectObject(&orangeBrush);

    // Needles: thin, wide and thick strokes from one centre.
    for (int i = 0; i < 12; ++i) {
        const double r = i * 30 * M_PI / 180.0;
        dc.SelectObject(i % 3 == 0 ? &white : i % 3 == 1 ? &wide : &thick);
        dc.MoveToEx(40, 40);
        // The casts cut towards zero: for i = 1 the cosine part is 25.98 and becomes 25, so y is
        // 65. Rounding instead would move end points and break the match with the reference.
        dc.LineTo(40 + static_cast<int>(std::sin(r) * 30), 40 + static_cast<int>(std::cos(r) * 30));
    }
    // A compass needle and its hub.
    const POINT tip[] = {{110, 12}, {102, 40}, {118, 40}, {110, 12}};
    const POINT tail[] = {{110, 68}, {102, 40}, {118, 40}, {110, 68}};
    CPen darkPen(PS_SOLID, 1, RGB(51, 47, 48));
    CBrush grey(RGB(89, 89, 89));
    dc.SelectObject(&darkPen);
    // Filled with the orange brush selected at the start; only the tail changes to grey.
    dc.Polygon(tip, 4);
    dc.SelectObject(&grey);
    dc.Polygon(tail, 4);
    std::vector<POINT> hub;
    // At radius 9 many of the 360 points fall on the same pixel, so this also draws repeated
    // vertices with a wide pen.
    for (int i = 0; i < 360; ++i) {
        const double r = i * M_PI / 180.0;
        hub.push_back({110 + static_cast<int>(std::sin(r) * 9), 40 + static_cast<int>(std::cos(r) * 9)});
    }
    dc.SelectObject(&thick);
    dc.SelectObject(&dark);
    dc.Polygon(hub.data(), static_cast<int>(hub.size()));
    // Satellite markers of both sizes, and a level mark.
    dc.SelectObject(&orange);
    dc.SelectObject(&green);
    dc.Ellipse(150, 20, 160, 30);
    dc.Ellipse(170, 20, 190, 40);
    CPen level(PS_SOLID, 2, RGB(0, 255, 0));
    dc.SelectObject(&level);
    dc.MoveToEx(200, 30);
    dc.LineTo(215, 30);

    // Text: every size the screens use, both weights, all alignments.
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(247, 148, 30));
    int y = 74;
    // The rows start at y = 74, 86, 99 and 121, and the last ends at 143, inside the darker band
    // that stops at 152. Only 11 is odd and so normal weight; 10 and 11 are aligned left, 20 and
    // 22 centred.
    for (int height : {10, 11, 20, 22}) {
        LOGFONTW lf{};
        lf.lfHeight = height;
        lf.lfWeight = height % 2 == 0 ? FW_BOLD : FW_NORMAL;
        lf.lfPitchAndFamily = FF_SWISS;
        std::wcsncpy(lf.lfFaceName, L"MS Sans Serif", LF_FACESIZE);
        CFont font;
        ASSERT_TRUE(font.CreateFontIndirectW(&lf));
        CFont* oldFont = dc.SelectObject(&font);
        RECT rect{2, y, 238, y + height};
        dc.DrawTextW(L"33\u00b0 30' 36.0'' N  360.0\u00b0", -1, &rect, height > 11 ? DT_CENTER : DT_LEFT);
        // The font lives for one turn of the loop, so it is deselected before it is destroyed.
        dc.SelectObject(oldFont);
        y += height + 2;
    }
    dc.SetTextColor(RGB(255, 255, 255));
    RECT label{150, 160, 230, 190};
    // DT_VCENTER only works together with DT_SINGLELINE.
    dc.DrawTextW(L"--", -1, &label, DT_SINGLELINE | DT_CENTER | DT_VCENTER);

    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
}

TEST(GdiReferenceScene, MatchesTheReviewedImage)
{
    Canvas canvas(240, 200);
    DrawScene(canvas.dc);
    // Only the exact value 1 updates. The skip ends the test there, so a run that rewrote the
    // reference is not counted as a pass.
    if (const char* update = std::getenv("KELVANE_UPDATE_REFERENCES"); update && std::string(update) == "1") {
        std::filesystem::create_directories(std::filesystem::path(REFERENCE).parent_path());
        std::string error;
        ASSERT_TRUE(WritePng(canvas.bitmap, REFERENCE, &error)) << error;
        GTEST_SKIP() << "reference rewritten: " << REFERENCE;
    }
    CBitmap reference;
    std::string error;
    ASSERT_TRUE(ReadPng(REFERENCE, reference, &error)) << error;
    // No tolerance is given, so a difference of one level in one channel fails. The reference goes
    // first, which makes the reported actual colour the one drawn in this run.
    const BitmapDifference diff = CompareBitmaps(reference, canvas.bitmap);
    if (!diff.Matches()) {
        TemporaryDirectory dir("kelvane-scene");
        // The failure message names a file in this directory, so the picture has to outlast the
        // local object.
        dir.Keep();
        const std::string picture = (dir.Path() / "scene_err.png").string();
        WritePng(canvas.bitmap, picture);
        ADD_FAILURE() << diff.Describe() << "; this run's picture: " << picture;
    }
}

} // namespace
