#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

namespace picgen {

// One image of an icon file and the colour depth it is stored in.
struct IconImage {
    QImage image;
    int bitsPerPixel; // 24 (true colour) or 8 (256-colour palette)
};

// Builds an ICO file: BMP-style entries in the given order, every pixel
// opaque (the AND masks are all zero). Qt's own ICO writer cannot choose the
// depths, hence this one. Returns an empty array and sets *error when an
// image cannot be stored (size above 256, more than 256 colours at 8 bits).
QByteArray icoFile(const QList<IconImage>& images, QString* error);

} // namespace picgen
