/*
 * Reads the header of a binary PPM and returns an image that points into the given bytes, not a
 * copy. storedImage takes those bytes from an uncompressed resource, which stays in place while
 * the program runs. headerField reads width, height and maximum in turn through the same cursor.
 */
#include "storedimage.h"

#include <QResource>

namespace ui {

namespace {

// One decimal field of the header and the single whitespace after it.
bool headerField(const uchar*& at, const uchar* end, int* value) {
    const uchar* start = at;
    int v = 0;
    // At most six digits, so v never passes 999999 and cannot overflow.
    while (at < end && *at >= '0' && *at <= '9' && at - start < 6)
        v = v * 10 + (*at++ - '0');
    // Fails on no digits, on the end of the data, or on any separator other than one space or
    // newline.
    if (at == start || at == end || !(*at == ' ' || *at == '\n'))
        return false;
    ++at;
    *value = v;
    return true;
}

} // namespace

QImage viewOfPpm(const uchar* data, qint64 size) {
    if (!data || size < 3 || data[0] != 'P' || data[1] != '6' || data[2] != '\n')
        return {};
    const uchar* end = data + size;
    const uchar* at = data + 3;
    int width = 0, height = 0, maximum = 0;
    if (!headerField(at, end, &width) || !headerField(at, end, &height) ||
        !headerField(at, end, &maximum) || maximum != 255 || width == 0 || height == 0)
        return {};
    const qint64 bytesPerLine = qint64(width) * 3;
    // The pixels must fill exactly the rest of the data: a 2 by 2 image needs 12 bytes.
    if (end - at != bytesPerLine * height)
        return {};
    return QImage(at, width, height, bytesPerLine, QImage::Format_RGB888);
}

QImage storedImage(const QString& resourcePath) {
    const QResource resource(resourcePath);
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression)
        return {};
    return viewOfPpm(resource.data(), resource.size());
}

} // namespace ui
