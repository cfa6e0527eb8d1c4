/*
 * Reads format facts straight from the bytes of a JPEG and an ICO, so the results do not depend on
 * any image plugin. readJpeg walks the segments from SOI to the first SOS and records the JFIF
 * APP0 position, the frame header, the components and a trailing EOI. readIco parses the directory
 * and each entry's BITMAPINFOHEADER, checks that the layout exactly fills the resource, decodes
 * the XOR bitmap and checks the AND mask. Each reader sets error at the first problem and returns
 * the facts gathered so far.
 */
#include "imagereaders.h"

#include <QtEndian>

namespace imagereaders {
namespace {

// The quint8 cast keeps bytes above 0x7F from sign-extending when char is signed.
quint8 u8(const QByteArray& b, qsizetype at) { return quint8(b[at]); }
// JPEG stores lengths and sizes big-endian: bytes 0x01 0x6E give 366.
quint16 be16(const QByteArray& b, qsizetype at) { return quint16(u8(b, at) << 8 | u8(b, at + 1)); }
quint16 le16(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint16>(b.constData() + at); }
quint32 le32(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint32>(b.constData() + at); }

// SOF0 to SOF15, without 0xC4 (DHT), 0xC8 (reserved) and 0xCC (DAC), which share that range.
bool isFrameMarker(int m)
{
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

} // namespace

JpegFacts readJpeg(const QByteArray& b)
{
    JpegFacts f;
    if (b.size() < 4 || u8(b, 0) != 0xFF || u8(b, 1) != 0xD8) {
        f.error = QStringLiteral("no SOI marker");
        return f;
    }
    // This is checked apart from the marker walk, which stops at SOS and never reaches the end of
    // the file.
    f.endsWithEoi = u8(b, b.size() - 2) == 0xFF && u8(b, b.size() - 1) == 0xD9;
    qsizetype at = 2;
    bool first = true;
    for (;;) {
        // Four bytes are needed here: 0xFF, the marker code and the two length bytes.
        if (at + 4 > b.size()) {
            f.error = QStringLiteral("file ends before the scan");
            return f;
        }
        if (u8(b, at) != 0xFF) {
            f.error = QStringLiteral("no marker at byte %1").arg(at);
            return f;
        }
        // After the fill bytes, at sits on the last 0xFF before the marker code.
        while (at + 1 < b.size() && u8(b, at + 1) == 0xFF) // fill bytes
            ++at;
        const int marker = u8(b, at + 1);
        const int length = be16(b, at + 2);
        // The length counts its own two bytes, so a value below 2 is impossible.
        if (length < 2 || at + 2 + length > b.size()) {
            f.error = QStringLiteral("segment %1 runs past the end").arg(marker, 2, 16);
            return f;
        }
        const qsizetype body = at + 4, bodyLength = length - 2;
        // Only the first segment after SOI counts; the five bytes include the terminating NUL.
        if (first && marker == 0xE0 && bodyLength >= 5 && b.mid(body, 5) == QByteArray("JFIF", 5))
            f.jfifFirst = true;
        first = false;
        if (isFrameMarker(marker)) {
            if (f.frameMarker != 0) {
                f.error = QStringLiteral("two frame headers");
                return f;
            }
            if (bodyLength < 6) {
                f.error = QStringLiteral("short frame header");
                return f;
            }
            f.frameMarker = marker;
            f.precision = u8(b, body);
            f.height = be16(b, body + 1);
            f.width = be16(b, body + 3);
            const int n = u8(b, body + 5);
            // The body holds precision(1), height(2), width(2), count(1) and then 3 bytes per
            // component, so 3 components need 15 bytes.
            if (bodyLength != 6 + 3 * n) {
                f.error = QStringLiteral("frame header length does not match its components");
                return f;
            }
            for (int i = 0; i < n; ++i) {
                const quint8 s = u8(b, body + 7 + 3 * i);
                // The high nibble is horizontal and the low nibble vertical sampling: 0x22 gives 2
                // and 2.
                f.components.append({u8(b, body + 6 + 3 * i), s >> 4, s & 0x0F});
            }
        }
        // Entropy-coded data follows SOS rather than segments, so the walk ends here whether or
        // not it succeeded.
        if (marker == 0xDA) {
            if (f.frameMarker == 0)
                f.error = QStringLiteral("scan before any frame header");
            return f;
        }
        at += 2 + length;
    }
}

IcoFacts readIco(const QByteArray& b)
{
    IcoFacts f;
    // The reserved first word must be zero.
    if (b.size() < 6 || le16(b, 0) != 0) {
        f.error = QStringLiteral("no ICO header");
        return f;
    }
    f.type = le16(b, 2);
    const int count = le16(b, 4);
    // After the 6-byte header come 16-byte entries; the qsizetype cast keeps 16 * count from
    // overflowing int.
    if (b.size() < 6 + 16 * qsizetype(count)) {
        f.error = QStringLiteral("directory runs past the end");
        return f;
    }
    for (int i = 0; i < count; ++i) {
        const qsizetype d = 6 + 16 * i;
        IcoEntry e;
        // A stored 0 stands for 256.
        e.width = u8(b, d) == 0 ? 256 : u8(b, d);
        e.height = u8(b, d + 1) == 0 ? 256 : u8(b, d + 1);
        e.colourCount = u8(b, d + 2);
        e.planes = le16(b, d + 4);
        e.bitCount = le16(b, d + 6);
        e.bytesInRes = le32(b, d + 8);
        e.offset = le32(b, d + 12);
        // The sum is taken in qsizetype so it cannot wrap, and a minimum of 40 bytes guarantees
        // the header read below.
        if (qsizetype(e.offset) + qsizetype(e.bytesInRes) > b.size() || e.bytesInRes < 40) {
            f.error = QStringLiteral("image %1 runs past the end").arg(i);
            return f;
        }
        const qsizetype h = e.offset;
        e.headerSize = le32(b, h);
        e.bmpWidth = qint32(le32(b, h + 4));
        e.bmpHeight = qint32(le32(b, h + 8));
        e.bmpPlanes = le16(b, h + 12);
        e.bmpBitCount = le16(b, h + 14);
        e.compression = le32(b, h + 16);
        e.coloursUsed = le32(b, h + 32);

        // bmpHeight covers the XOR and AND bitmaps together, so a 48x48 image stores 96.
        const int w = e.bmpWidth, rows = e.bmpHeight / 2, bits = e.bmpBitCount;
        if (e.headerSize != 40 || e.compression != 0 || w != e.width || rows != e.height
            || !(bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32)) {
            f.error = QStringLiteral("image %1: unexpected bitmap header").arg(i);
            return f;
        }
        // For 8 bits with coloursUsed 0 there are 256 entries of 4 bytes each.
        const qsizetype paletteSize = bits <= 8 ? (e.coloursUsed ? e.coloursUsed : 1u << bits) : 0;
        // Rows are padded to 4 bytes: w=16 at 24 bits gives (384+31)/32*4 = 48, and the AND stride
        // for w=16 is 4.
        const qsizetype xorStride = (qsizetype(w) * bits + 31) / 32 * 4;
        const qsizetype andStride = (qsizetype(w) + 31) / 32 * 4;
        const qsizetype palette = h + 40, pixels = palette + 4 * paletteSize,
                        mask = pixels + xorStride * rows;
        // Header, palette, XOR rows and AND rows must end exactly at the resource's end, leaving
        // no slack.
        if (mask + andStride * rows != qsizetype(e.offset) + qsizetype(e.bytesInRes)) {
            f.error = QStringLiteral("image %1: size does not match its bitmap").arg(i);
            return f;
        }
        e.image = QImage(w, rows, QImage::Format_RGB32);
        for (int y = 0; y < rows; ++y) {
            const qsizetype row = pixels + xorStride * (rows - 1 - y); // stored bottom-up
            for (int x = 0; x < w; ++x) {
                QRgb rgb;
                if (bits >= 24) {
                    const qsizetype p = row + qsizetype(x) * (bits / 8);
                    // Pixels are stored as BGR; in 32-bit pixels the fourth byte is ignored.
                    rgb = qRgb(u8(b, p + 2), u8(b, p + 1), u8(b, p));
                } else {
                    const qsizetype bit = qsizetype(x) * bits;
                    // Pixels are packed from the high bit down: at 4 bits, x=3 gives bit 12, which
                    // is byte 1 with shift 0, the low nibble.
                    const int index = (u8(b, row + bit / 8) >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
                    if (index >= paletteSize) {
                        f.error = QStringLiteral("image %1: colour index beyond the palette").arg(i);
                        return f;
                    }
                    const qsizetype c = palette + 4 * index;
                    rgb = qRgb(u8(b, c + 2), u8(b, c + 1), u8(b, c));
                }
                e.image.setPixel(x, y, rgb);
            }
        }
        // Only the bits of real pixels count; row padding may hold anything.
        e.maskOpaque = true;
        // Rows are taken in stored order, which does not matter because only the presence of a set
        // bit is tested.
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < w; ++x)
                if (u8(b, mask + andStride * y + x / 8) & (0x80 >> (x % 8)))
                    e.maskOpaque = false;
        // An entry is appended only once it is fully read; an error return keeps the entries read
        // before it.
        f.entries.append(e);
    }
    return f;
}

} // namespace imagereaders
