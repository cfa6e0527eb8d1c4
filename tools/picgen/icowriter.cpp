/*
 * Builds an ICO file in memory from a list of images, each stored as a 24-bit true-colour or 8-bit
 * palette entry. An entry is a BITMAPINFOHEADER, bottom-up colour rows padded to four bytes, and
 * an all-zero AND mask. icoFile renders every entry first, then writes the 6-byte header and one
 * 16-byte directory record per image, then the entries in the same order, since each record's
 * offset is the running sum of the earlier entries' sizes. Any image that cannot be stored stops
 * the build with an empty array and a message in *error.
 */
#include "icowriter.h"

#include <QMap>
#include <QtEndian>

#include <algorithm>

namespace picgen {
namespace {

void put16(QByteArray& out, quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void put32(QByteArray& out, quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// BMP rows are padded to a multiple of four bytes.
int rowBytes(int width, int bits) {
    // Rounds the row's bit count up to whole 32-bit words. At width 16, 24 bits gives (384+31)/32
    // = 12 words, or 48 bytes, and 1 bit gives 1 word, or 4 bytes.
    return ((width * bits + 31) / 32) * 4;
}

void putInfoHeader(QByteArray& out, int w, int h, int bits, quint32 imageBytes, quint32 colours) {
    put32(out, 40);             // biSize
    put32(out, quint32(w));     // biWidth
    put32(out, quint32(2 * h)); // biHeight: XOR bitmap and AND mask together
    put16(out, 1);              // biPlanes
    put16(out, quint16(bits));  // biBitCount
    put32(out, 0);              // biCompression: BI_RGB
    put32(out, imageBytes);     // biSizeImage
    put32(out, 0);              // biXPelsPerMeter
    put32(out, 0);              // biYPelsPerMeter
    put32(out, colours);        // biClrUsed
    put32(out, 0);              // biClrImportant
}

void putOpaqueMask(QByteArray& out, int w, int h) {
    // Zero mask bits leave the colour pixel showing, so every pixel is opaque; mask rows take the
    // same four-byte padding.
    out.append(QByteArray(rowBytes(w, 1) * h, '\0'));
}

QByteArray trueColourEntry(const QImage& img) {
    const int w = img.width(), h = img.height();
    const int xorRow = rowBytes(w, 24);
    // biSizeImage counts both the colour rows and the mask that follows them.
    const quint32 imageBytes = quint32(xorRow * h + rowBytes(w, 1) * h);
    QByteArray out;
    putInfoHeader(out, w, h, 24, imageBytes, 0);
    // Rows go last to first because the header's height is positive, which makes the bitmap
    // bottom-up.
    for (int y = h - 1; y >= 0; --y) { // bottom-up
        const int start = out.size();
        for (int x = 0; x < w; ++x) {
            const QRgb p = img.pixel(x, y);
            out.append(char(qBlue(p)));
            out.append(char(qGreen(p)));
            out.append(char(qRed(p)));
        }
        // Pads the row to xorRow bytes, counting only what this row appended.
        out.append(QByteArray(xorRow - (out.size() - start), '\0'));
    }
    putOpaqueMask(out, w, h);
    return out;
}

// A 16x16 image has at most 256 distinct colours, so its exact colours make
// the palette: no dithering, no loss. Sorted, so the bytes never depend on
// hash order.
QByteArray paletteEntry(const QImage& img, QString* error) {
    const int w = img.width(), h = img.height();
    QMap<QRgb, int> index;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            index.insert(img.pixel(x, y) & 0xffffffu, 0);
    if (index.size() > 256) {
        *error = QStringLiteral("%1x%2 resim %3 renk içeriyor; 256 renkli paletle yazılamaz")
                     .arg(w)
                     .arg(h)
                     .arg(index.size());
        return {};
    }
    int n = 0;
    // QMap iterates in ascending key order, so each colour's index equals its slot in the palette
    // written below.
    for (auto it = index.begin(); it != index.end(); ++it)
        it.value() = n++;

    const int xorRow = rowBytes(w, 8);
    const quint32 imageBytes = quint32(xorRow * h + rowBytes(w, 1) * h);
    QByteArray out;
    putInfoHeader(out, w, h, 8, imageBytes, 256);
    for (auto it = index.cbegin(); it != index.cend(); ++it) {
        out.append(char(qBlue(it.key())));
        out.append(char(qGreen(it.key())));
        out.append(char(qRed(it.key())));
        out.append('\0');
    }
    // The header declares 256 colours, so the table is filled up to 256 entries of four bytes
    // each.
    out.append(QByteArray(4 * (256 - index.size()), '\0')); // unused entries
    for (int y = h - 1; y >= 0; --y) {
        const int start = out.size();
        for (int x = 0; x < w; ++x)
            out.append(char(index.value(img.pixel(x, y) & 0xffffffu)));
        out.append(QByteArray(xorRow - (out.size() - start), '\0'));
    }
    putOpaqueMask(out, w, h);
    return out;
}

} // namespace

QByteArray icoFile(const QList<IconImage>& images, QString* error) {
    QList<QByteArray> entries;
    for (const IconImage& ii : images) {
        const QImage& img = ii.image;
        // Sizes stop at 256 because a directory byte stores 256 as 0.
        if (img.isNull() || img.width() > 256 || img.height() > 256) {
            *error = QStringLiteral("simge resmi boş ya da 256 pikselden büyük");
            return {};
        }
        if (ii.bitsPerPixel == 24) {
            entries.append(trueColourEntry(img));
        } else if (ii.bitsPerPixel == 8) {
            QByteArray e = paletteEntry(img, error);
            // paletteEntry always writes a header on success, so an empty result only means it
            // failed and has set *error.
            if (e.isEmpty())
                return {};
            entries.append(e);
        } else {
            *error = QStringLiteral("desteklenmeyen renk derinliği: %1").arg(ii.bitsPerPixel);
            return {};
        }
    }

    QByteArray out;
    put16(out, 0); // reserved
    put16(out, 1); // type: icon
    put16(out, quint16(images.size()));
    // Entries start after the header and directory: with three images, 6 + 16 * 3 = 54.
    quint32 offset = quint32(6 + 16 * images.size());
    for (int i = 0; i < images.size(); ++i) {
        const QImage& img = images[i].image;
        out.append(char(img.width() == 256 ? 0 : img.width()));
        out.append(char(img.height() == 256 ? 0 : img.height()));
        out.append('\0'); // colour count: 0 for 256 colours and more
        out.append('\0'); // reserved
        put16(out, 1);    // planes
        put16(out, quint16(images[i].bitsPerPixel));
        put32(out, quint32(entries[i].size()));
        put32(out, offset);
        offset += quint32(entries[i].size());
    }
    for (const QByteArray& e : entries)
        out.append(e);
    return out;
}

} // namespace picgen
