/*
 * Checks the screen name and size given on the command line, and later draws that screen from a
 * tick and saves it as a PNG. ScreenOfName serves both the early check and the drawing, so a name
 * accepted while parsing is one WriteTracePng can draw.
 */
#include "tools/trace/TracePng.h"

#include "app/DashboardSystem.h"
#include "platform/gdi/PngFile.h"
#include "ui/DashboardSnapshot.h"

#include "core/BoundedInteger.h"

#include <string_view>

namespace {

bool ScreenOfName(const std::string& name, DashboardScreen* screen)
{
    if (name == "satellite")
        *screen = DashboardScreen::Satellite;
    else if (name == "detail")
        *screen = DashboardScreen::Detail;
    else if (name == "home")
        *screen = DashboardScreen::Home;
    else
        return false;
    return true;
}

// Reads the characters from first up to, not including, last. *side keeps its old value on
// failure.
bool ParseSide(const char* first, const char* last, int* side)
{
    auto value = ParseBoundedInteger(std::string_view(first, static_cast<std::size_t>(last - first)), 1, 4096);
    if (value)
        *side = static_cast<int>(*value);
    return value.has_value();
}

} // namespace

bool IsTraceScreenName(const std::string& name)
{
    DashboardScreen ignored;
    return ScreenOfName(name, &ignored);
}

bool ParseTraceSize(const std::string& text, int* width, int* height)
{
    const std::size_t x = text.find('x');
    if (x == std::string::npos)
        return false;
    const char* begin = text.data();
    // For 480x640, x is 3: the sides are the characters before it and after it. The height is not
    // parsed if the width fails.
    return ParseSide(begin, begin + x, width) && ParseSide(begin + x + 1, begin + text.size(), height);
}

bool WriteTracePng(const std::string& path, const std::string& screen, int width, int height, const TraceTick& tick,
                   std::string* error)
{
    DashboardScreen which;
    if (!ScreenOfName(screen, &which)) {
        *error = "unknown screen '" + screen + "'";
        return false;
    }
    // The bar buttons show the program's pictures, as the dashboard registers them.
    ScopedResourceBitmapLoader pictures(LoadArtworkBitmap);
    // Drawn in memory while the picture loader above is in scope; it has to outlive the call
    // below.
    CBitmap frame;
    if (!ComposeDashboardScreen(which, width, height, tick.readings, tick.satellites, tick.units, frame)) {
        *error = "cannot draw a " + std::to_string(width) + "x" + std::to_string(height) + " screen";
        return false;
    }
    std::string why;
    // The writer may fail without giving a reason, in which case the message names the path
    // instead.
    if (!WritePng(frame, path, &why)) {
        *error = why.empty() ? "cannot write '" + path + "'" : why;
        return false;
    }
    return true;
}
