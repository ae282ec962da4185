// Every resource identifier the screens load exists at its size, and nothing else does.
#include <gtest/gtest.h>

#include <set>

#include "res/ArtworkResources.h"

namespace {

struct Expected {
    int id, width, height;
};

// Identifiers and sizes of the small and large sets, the background and the icon.
constexpr Expected SIZES[] = {
    {191, 400, 600},                                            // background, both sets
    {135, 160, 160}, {136, 320, 320},                           // compass
    {140, 67, 67},   {139, 134, 134},                           // speedometer
    {142, 67, 67},   {141, 134, 134},                           // altimeter
    {145, 67, 67},   {143, 134, 134},                           // fix dial, green lamp
    {146, 67, 67},   {144, 134, 134},                           // fix dial, red lamp
    {137, 74, 15},   {138, 147, 28},                            // value plate
    {147, 88, 15},   {148, 177, 28},                            // position plate
    {177, 54, 15},   {178, 107, 28},                            // heading plate
    {150, 160, 160}, {149, 320, 320},                           // sky plot
    {153, 208, 94},  {154, 416, 188},                           // signal panel
    {173, 210, 100}, {176, 420, 200},                           // product logo
    {175, 240, 120}, {174, 480, 240},                           // information panel
    {129, 48, 48},   {130, 98, 98},   {190, 48, 48}, {189, 98, 98}, // Exit
    {133, 48, 48},   {134, 98, 98},   {179, 48, 48}, {180, 98, 98}, {172, 48, 48}, {167, 96, 96}, // View
    {131, 48, 48},   {132, 98, 98},   {181, 48, 48}, {182, 98, 98}, {166, 48, 48}, {165, 96, 96}, // Detail
    {170, 48, 48},   {171, 96, 96},   {185, 48, 48}, {186, 96, 96}, {168, 48, 48}, {169, 96, 96}, // Home
    {128, 64, 64},                                              // application icon
};

TEST(ArtworkCatalogue, EveryIdentifierIsEmbeddedAtItsSize)
{
    for (const Expected& e : SIZES) {
        SCOPED_TRACE("id " + std::to_string(e.id));
        const ArtworkEntry* entry = FindArtworkEntry(e.id);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->width, e.width);
        EXPECT_EQ(entry->height, e.height);
        const ArtworkView view = FindArtworkPixels(e.id);
        ASSERT_FALSE(view.empty());
        EXPECT_EQ(view.width, e.width);
        EXPECT_EQ(view.height, e.height);
    }
}

TEST(ArtworkCatalogue, HoldsExactlyTheListedIdentifiers)
{
    std::set<int> expected, actual;
    for (const Expected& e : SIZES)
        expected.insert(e.id);
    for (const ArtworkEntry& entry : ArtworkCatalogue())
        EXPECT_TRUE(actual.insert(entry.id).second) << "id " << entry.id << " listed twice";
    EXPECT_EQ(actual, expected);
}

TEST(ArtworkCatalogue, UnknownIdentifiersHaveNoPicture)
{
    for (int id : {0, -1, 1, 127, 151, 152, 183, 187, 188, 192, 1000, 102}) {
        SCOPED_TRACE("id " + std::to_string(id));
        EXPECT_EQ(FindArtworkEntry(id), nullptr);
        EXPECT_TRUE(FindArtworkPixels(id).empty());
    }
}

} // namespace
