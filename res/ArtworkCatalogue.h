#pragma once
// The program's bitmap and icon resources: every identifier the screens load, its size and
// what it shows. Pure data, shared by the build-time generator, the loader and the tests.
#include <span>

// How a picture is drawn on screen, which decides how it treats the transparency key.
enum class ArtworkKind {
    Overlay, // drawn with the key colour left out: its surround is exactly the key RGB(99,99,99)
    Opaque,  // copied whole (background, Home pictures); never contains the key colour
    Button,  // bar button picture, stretched opaque onto the button; never contains the key
    Icon,    // the application icon; opaque
};

// What is painted, independent of the size it is painted at.
enum class ArtworkSubject {
    Background,
    CompassDial,
    SpeedometerDial,
    AltimeterDial,
    FixDialGreen,
    FixDialRed,
    ValuePlate,
    PositionPlate,
    HeadingPlate,
    SkyPlotDial,
    SignalPanel,
    ProductLogo,
    InformationPanel,
    ExitButton,
    ExitButtonSelected,
    ViewButton,
    ViewButtonSelected,
    ViewButtonDisabled,
    DetailButton,
    DetailButtonSelected,
    DetailButtonDisabled,
    HomeButton,
    HomeButtonSelected,
    HomeButtonDisabled,
    ApplicationIcon,
};

struct ArtworkEntry {
    int id;
    int width;
    int height;
    ArtworkKind kind;
    ArtworkSubject subject;
    int scale; // 1 for the small set, 2 for the large set (the background serves both)
    const char* what;
};

// Red, green and blue of the transparency key, the dashboard's background RGB(99,99,99).
inline constexpr unsigned char ARTWORK_KEY_RED = 99;
inline constexpr unsigned char ARTWORK_KEY_GREEN = 99;
inline constexpr unsigned char ARTWORK_KEY_BLUE = 99;

// The application icon's resource number; the icon is a 64 x 64 picture like the others.
inline constexpr int APPLICATION_ICON_ID = 128;

// Every picture, in the order the generator writes them.
std::span<const ArtworkEntry> ArtworkCatalogue();

// The entry for an identifier, or nullptr when the program has no such resource.
const ArtworkEntry* FindArtworkEntry(int id);
