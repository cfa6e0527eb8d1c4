#pragma once

#include <QImage>
#include <QString>

namespace ui {

// An image the generator stored decoded, as a binary PPM (P6, 8 bits),
// uncompressed in the program's resources: viewed where it lies, with no
// decoder loaded and no copy made. Null if there is no such resource, or if
// it is compressed or anything but such a PPM.
QImage storedImage(const QString& resourcePath);

// The same view of PPM bytes that outlive the image; null unless the bytes
// are exactly one such PPM.
QImage viewOfPpm(const uchar* data, qint64 size);

} // namespace ui
