/*
 * Converts a layout's twips into pixel sizes and rectangles, each value on its own through
 * twipsToPixels. Everything is constexpr, so a layout known at compile time is converted at
 * compile time.
 */
#pragma once

#include "layout.h"

#include <QRect>
#include <QSize>

namespace ui {

// Qt's own high-DPI scaling does the rest.
constexpr QSize twipsSize(int width, int height) {
    return {twipsToPixels(width), twipsToPixels(height)};
}

constexpr QRect twipsRect(int left, int top, int width, int height) {
    return {twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height)};
}

constexpr QRect twipsRect(const TwipsRect& place) {
    return twipsRect(place.left, place.top, place.width, place.height);
}

constexpr QSize clientSize(const WindowLayout& layout) {
    return twipsSize(layout.width, layout.height);
}

} // namespace ui
