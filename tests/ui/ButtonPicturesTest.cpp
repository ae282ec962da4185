/*
 * Checks three lookups from tables of plain values: button state and loaded flags to a picture,
 * control id and set size to four picture ids, and fix quality to a dial picture id. No bitmap is
 * loaded or drawn here. Each row uses EXPECT_EQ with its inputs or index as the message, so one
 * failing row leaves the others running.
 */
#include "ui/ArtworkIds.h"
#include "ui/ButtonPictures.h"

#include <gtest/gtest.h>

namespace {

// A missing picture only passes the choice on to states that also hold: pressed without a selected
// picture gives Focused if the button has focus, otherwise Normal, even though the disabled
// picture is loaded.
TEST(ButtonPictures, ChoiceByStateFirstMatchWins)
{
    const struct {
        bool pressed, focused, disabled;
        bool selectedLoaded, focusedLoaded, disabledLoaded;
        ButtonPicture expected;
    } cases[] = {
        {true, true, false, true, true, true, ButtonPicture::Selected}, // pressed beats focused
        {true, false, true, true, true, true, ButtonPicture::Selected},
        {false, true, false, true, true, true, ButtonPicture::Focused},
        {false, true, true, true, true, true, ButtonPicture::Focused},
        {false, false, true, true, true, true, ButtonPicture::Disabled},
        {false, false, false, true, true, true, ButtonPicture::Normal},
        // A state whose picture is missing falls through to the next rule.
        {true, true, false, false, true, true, ButtonPicture::Focused},
        {true, false, false, false, true, true, ButtonPicture::Normal},
        {false, false, true, true, true, false, ButtonPicture::Normal},
    };
    // The index identifies the failing row, counted from 0, so the missing-picture rows start at
    // 6.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(ChooseButtonPicture(c.pressed, c.focused, c.disabled, c.selectedLoaded, c.focusedLoaded,
                                      c.disabledLoaded),
                  c.expected)
            << "row " << i;
    }
}

// Ids are listed as normal, selected, focused, disabled. An id with no bar pictures, such as 1004,
// must yield four zeros.
TEST(ButtonPictures, IdsPerButtonAndSet)
{
    const struct {
        int control;
        bool large;
        ButtonPictureIds expected;
    } cases[] = {
        {EXIT_BUTTON_ID, false, {129, 190, 190, 129}},   {EXIT_BUTTON_ID, true, {130, 189, 189, 130}},
        {VIEW_BUTTON_ID, false, {133, 179, 179, 172}},   {VIEW_BUTTON_ID, true, {134, 180, 180, 167}},
        {DETAIL_BUTTON_ID, false, {131, 181, 181, 166}}, {DETAIL_BUTTON_ID, true, {132, 182, 182, 165}},
        {HOME_BUTTON_ID, false, {170, 185, 185, 168}},   {HOME_BUTTON_ID, true, {171, 186, 186, 169}},
        {1004, false, {0, 0, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BarButtonPictures(c.control, c.large), c.expected) << "control " << c.control << " large " << c.large;
}

// The change lies between 0 and 1: in the small set -1 and 0 give 146, while 1 and 2 give 145.
TEST(ArtworkIds, FixDialLampFollowsTheFixQuality)
{
    const struct {
        bool large;
        int quality;
        int expected;
    } cases[] = {{false, -1, 146}, {false, 0, 146}, {false, 1, 145}, {false, 2, 145},
                 {true, 0, 144},   {true, 1, 143},  {true, 6, 143}};
    for (const auto& c : cases)
        EXPECT_EQ(FixDialId(DetailArtwork(c.large), c.quality), c.expected)
            << "large " << c.large << " quality " << c.quality;
}

} // namespace
