#pragma once
// What a window host is asked to show, the same for every host.
#include <cstdint>
#include <string>

// A picture for the window manager: 24-bit pixels, red, green, blue, rows top to bottom.
struct WindowIcon {
    const std::uint8_t* rgb = nullptr; // none: the window system's default icon
    int width = 0;
    int height = 0;
};

struct WindowOptions {
    int screenWidth = 480;
    int screenHeight = 640;
    double scale = 0;        // desktop window: screen size x scale; 0 fits the desktop
    bool fullScreen = false; // kiosk: borderless over the whole display, screen letterboxed
    int rotation = 0;        // the picture turned clockwise: 0, 90, 180 or 270 degrees
    std::string title = "Kelvane";
    WindowIcon icon;
};

// Room a desktop window leaves in the usable area for the window manager's frame and title.
constexpr int WINDOW_FRAME_ALLOWANCE_W = 16;
constexpr int WINDOW_FRAME_ALLOWANCE_H = 64;
