#pragma once

// Small readers that take the pictures' and the icon's format facts straight
// from their bytes, independent of Qt's image plugins.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

namespace imagereaders {

struct JpegComponent {
    int id = 0;
    int hSampling = 0;
    int vSampling = 0;
};

struct JpegFacts {
    QString error;           // empty when the marker walk reached the scan
    bool jfifFirst = false;  // an APP0 "JFIF" segment right after SOI
    int frameMarker = 0;     // 0xC0 baseline, 0xC1 extended, 0xC2 progressive, ...
    int precision = 0;
    int width = 0;
    int height = 0;
    QList<JpegComponent> components;
    bool endsWithEoi = false;
};

// Walks the markers from SOI up to the first SOS.
JpegFacts readJpeg(const QByteArray& bytes);

struct IcoEntry {
    // The directory entry.
    int width = 0;
    int height = 0;
    int colourCount = 0;
    int planes = 0;
    int bitCount = 0;
    quint32 bytesInRes = 0;
    quint32 offset = 0;
    // The BITMAPINFOHEADER the entry points to.
    quint32 headerSize = 0;
    qint32 bmpWidth = 0;
    qint32 bmpHeight = 0;
    int bmpPlanes = 0;
    int bmpBitCount = 0;
    quint32 compression = 0;
    quint32 coloursUsed = 0;
    // Every AND mask bit of the image's pixels is zero (fully opaque).
    bool maskOpaque = false;
    // The XOR bitmap, decoded top-down.
    QImage image;
};

struct IcoFacts {
    QString error; // empty when every entry could be read
    int type = 0;
    QList<IcoEntry> entries;
};

IcoFacts readIco(const QByteArray& bytes);

} // namespace imagereaders
