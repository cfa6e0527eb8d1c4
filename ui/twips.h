#pragma once

#include <QRect>
#include <QSize>

namespace ui {

// Every position and size of the two windows is given in twips; one
// device-independent pixel is 15 of them. Qt's own high-DPI scaling does
// the rest.
inline constexpr int twipsPerPixel = 15;

constexpr int twipsToPixels(int twips) {
    return (twips + twipsPerPixel / 2) / twipsPerPixel;
}

constexpr QSize twipsSize(int width, int height) {
    return {twipsToPixels(width), twipsToPixels(height)};
}

constexpr QRect twipsRect(int left, int top, int width, int height) {
    return {twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height)};
}

} // namespace ui
