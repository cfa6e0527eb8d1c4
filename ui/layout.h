#pragma once

// The fixed layout of a window as plain data, with no Qt in it: the windows
// are built from it, the window fit scales it, and the build writes from it
// the points where the test scripts click (controlpoints.cpp).

#include <span>

namespace ui {

// Every position and size of the two windows is given in twips; one
// device-independent pixel is 15 of them.
inline constexpr int twipsPerPixel = 15;

constexpr int twipsToPixels(int twips) {
    return (twips + twipsPerPixel / 2) / twipsPerPixel;
}

struct TwipsRect {
    int left;
    int top;
    int width;
    int height;
};

// One control of a window. Texts are UTF-8.
struct ControlRow {
    const char* name;    // its object name, by which tests and scripts find it
    const char* caption; // a button's caption or a box's first text; null for none
    TwipsRect place;     // in the window's client area
    const char* accessibleName;
    const char* description; // its accessible description; null where it is set otherwise
    int tabIndex;            // its place in the order of Tab
    bool keepTextWhole;      // a text that the window fit keeps whole when it scales
};

struct WindowLayout {
    const char* name; // the window's object name
    int width;        // client area, twips
    int height;
    std::span<const ControlRow> controls;
};

} // namespace ui
