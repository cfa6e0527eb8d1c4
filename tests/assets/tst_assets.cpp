// The prayer pictures and the window icon as the program receives them:
// compiled in through the assets library and read back through ":/...". Their
// format facts are read by tools that others keep: file (libmagic), ImageMagick
// and icoutils.
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>
#include <QResource>
#include <QStandardPaths>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <utility>

namespace {

QByteArray resource(const QString& name) {
    QFile f(QStringLiteral(":/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QImage picture(const QString& name) {
    return QImage::fromData(resource(name)).convertToFormat(QImage::Format_RGB32);
}

// A tool run on bytes given on its standard input.
struct ToolRun {
    QString error; // empty when it started and ended with 0
    QByteArray out;
    QString err; // what it wrote on standard error
};

ToolRun runTool(const QString& program, const char* package, const QStringList& args,
                const QByteArray& input) {
    ToolRun r;
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        r.error = QStringLiteral("%1 is missing (Debian's %2; tools/install-deps.sh test "
                                 "installs it)")
                      .arg(program, QLatin1String(package));
        return r;
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C")); // the words compared below
    p.setProcessEnvironment(env);
    p.start(path, args);
    if (!p.waitForStarted()) {
        r.error = path + QStringLiteral(": ") + p.errorString();
        return r;
    }
    p.write(input);
    p.closeWriteChannel();
    // A deadline for a hung tool only; a loaded machine is far inside it.
    if (!p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished();
        r.error = program + QStringLiteral(" did not end within five minutes");
        return r;
    }
    r.out = p.readAllStandardOutput();
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        r.error = QStringLiteral("%1 %2 ended with %3: %4")
                      .arg(program, args.join(u' '))
                      .arg(p.exitCode())
                      .arg(r.err);
    return r;
}

// The sizes, colour depths and palettes of the ICO's images, in their order.
struct IcoImage {
    int size;
    int bitDepth;
    int paletteSize; // 0: colours in the pixels, no palette
};
const IcoImage icoImages[] = {{48, 24, 0}, {32, 24, 0}, {16, 8, 256}};

// One of the ICO's images as ImageMagick decodes it, its AND mask as alpha:
// a decoder apart from Qt's, which the program's icon goes through.
QImage magickIcoImage(const QByteArray& ico, int index, QString* error) {
    const ToolRun r =
        runTool(QStringLiteral("convert"), "imagemagick",
                {QStringLiteral("ico:-[%1]").arg(index), QStringLiteral("PNG32:-")}, ico);
    *error = r.error;
    return r.error.isEmpty() ? QImage::fromData(r.out, "png").convertToFormat(QImage::Format_ARGB32)
                             : QImage();
}

bool isDark(QRgb p) {
    return qGray(p) < 128;
}

// Red as the thin marks come out of 2x2 chroma sampling: clearly redder
// than green and blue, if not pure.
bool isReddish(QRgb p) {
    return qRed(p) - std::max(qGreen(p), qBlue(p)) > 60;
}

bool isWhite(QRgb p) {
    return std::min({qRed(p), qGreen(p), qBlue(p)}) > 200;
}

bool isRed(QRgb p) {
    return qRed(p) > 100 && qRed(p) > 2 * qGreen(p) && qRed(p) > 2 * qBlue(p);
}

struct Band {
    int top;
    int bottom;
};

// Lines of text from the horizontal projection profile: rows holding dark
// pixels, gaps of up to three rows bridged (vowel signs and accents sit a
// row or two off their letters), specks lower than six rows ignored; both
// in rows of the 1x picture, so twice as many in a 2x one.
QList<Band> textBands(const QImage& img, int scale = 1) {
    QList<Band> raw;
    for (int y = 0; y < img.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < img.width() && !ink; ++x)
            ink = isDark(img.pixel(x, y));
        if (!ink)
            continue;
        if (!raw.isEmpty() && y - raw.last().bottom <= 4 * scale)
            raw.last().bottom = y;
        else
            raw.append({y, y});
    }
    QList<Band> bands;
    for (const Band& b : raw)
        if (b.bottom - b.top + 1 >= 6 * scale)
            bands.append(b);
    return bands;
}

// The share of inked 2x2 blocks whose four pixels are alike: near 1 for a
// picture blown up from half its size, far less for one drawn at its size.
double uniformInkedBlocks(const QImage& img) {
    int inked = 0, uniform = 0;
    for (int y = 0; y + 1 < img.height(); y += 2) {
        for (int x = 0; x + 1 < img.width(); x += 2) {
            const int g[] = {qGray(img.pixel(x, y)), qGray(img.pixel(x + 1, y)),
                             qGray(img.pixel(x, y + 1)), qGray(img.pixel(x + 1, y + 1))};
            const auto [lo, hi] = std::minmax_element(std::begin(g), std::end(g));
            if (*lo >= 200)
                continue;
            ++inked;
            uniform += *hi - *lo <= 24 ? 1 : 0;
        }
    }
    return inked ? double(uniform) / inked : 1.0;
}

// Mean difference per channel between the 1x picture and the 2x one halved
// by averaging each 2x2 block, from 0 to 255.
double meanDifferenceHalved(const QImage& normal, const QImage& doubled) {
    double sum = 0;
    for (int y = 0; y < normal.height(); ++y) {
        for (int x = 0; x < normal.width(); ++x) {
            const QRgb p[] = {doubled.pixel(2 * x, 2 * y), doubled.pixel(2 * x + 1, 2 * y),
                              doubled.pixel(2 * x, 2 * y + 1), doubled.pixel(2 * x + 1, 2 * y + 1)};
            const QRgb n = normal.pixel(x, y);
            for (const int shift : {16, 8, 0}) { // red, green, blue
                const auto channel = [shift](QRgb c) { return int(c >> shift) & 0xff; };
                const int average =
                    (channel(p[0]) + channel(p[1]) + channel(p[2]) + channel(p[3])) / 4;
                sum += std::abs(average - channel(n));
            }
        }
    }
    return sum / (3.0 * normal.width() * normal.height());
}

// A JPEG as the generator writes them.
QImage throughJpeg(const QImage& img) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(95);
    writer.write(img);
    return QImage::fromData(bytes).convertToFormat(QImage::Format_RGB32);
}

int longestDarkRun(const QImage& img, int* rowOut) {
    int best = 0;
    for (int y = 0; y < img.height(); ++y) {
        int run = 0;
        for (int x = 0; x < img.width(); ++x) {
            run = isDark(img.pixel(x, y)) ? run + 1 : 0;
            if (run > best) {
                best = run;
                *rowOut = y;
            }
        }
    }
    return best;
}

int countPixels(const QImage& img, const std::function<bool(QRgb)>& test) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += test(img.pixel(x, y)) ? 1 : 0;
    return n;
}

} // namespace

class TestAssets : public QObject {
    Q_OBJECT

  private slots:
    void resourcesCompiledIn_data();
    void resourcesCompiledIn();
    void jpegFormat_data();
    void jpegFormat();
    void icoDirectoryAndBitmaps();
    void icoAgreesWithQtReader();
    void decodedCopies_showTheirSources_data();
    void decodedCopies_showTheirSources();
    void inkStaysInsidePicture_data();
    void inkStaysInsidePicture();
    void linesOfText_data();
    void linesOfText();
    void basmalaHasLongStroke_data();
    void basmalaHasLongStroke();
    void basmalaCentred_data();
    void basmalaCentred();
    void transliterationRedMarksOnTheirLines_data();
    void transliterationRedMarksOnTheirLines();
    void doubledPicture_sameDrawingFiner_data();
    void doubledPicture_sameDrawingFiner();
    void icon_mostlyRedOnWhiteFillingEdges_data();
    void icon_mostlyRedOnWhiteFillingEdges();
};

// The assets library is static: its resources must still be registered in
// a program that links it, and be the very files of the source tree.
void TestAssets::resourcesCompiledIn_data() {
    QTest::addColumn<QString>("name");
    for (const char* name :
         {"basmala.jpg", "arabic.jpg", "transliteration.jpg", "basmala@2x.jpg", "arabic@2x.jpg",
          "transliteration@2x.jpg", "icon.ico", "basmala.ppm", "arabic.ppm", "transliteration.ppm",
          "icon-16.ppm", "icon-32.ppm", "icon-48.ppm"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestAssets::resourcesCompiledIn() {
    QFETCH(QString, name);
    QVERIFY2(QFile::exists(QStringLiteral(":/") + name), qPrintable(name));
    QFile source(QStringLiteral(ASSETS_SOURCE_DIR "/") + name);
    QVERIFY(source.open(QIODevice::ReadOnly));
    QCOMPARE(resource(name), source.readAll());
}

void TestAssets::jpegFormat_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("basmala") << QStringLiteral("basmala.jpg") << 366 << 71;
    QTest::newRow("arabic") << QStringLiteral("arabic.jpg") << 404 << 240;
    QTest::newRow("transliteration") << QStringLiteral("transliteration.jpg") << 384 << 173;
    // For screens of twice the density: twice the size, the same format.
    QTest::newRow("basmala@2x") << QStringLiteral("basmala@2x.jpg") << 732 << 142;
    QTest::newRow("arabic@2x") << QStringLiteral("arabic@2x.jpg") << 808 << 480;
    QTest::newRow("transliteration@2x") << QStringLiteral("transliteration@2x.jpg") << 768 << 346;
}

void TestAssets::jpegFormat() {
    QFETCH(QString, name);
    QFETCH(int, width);
    QFETCH(int, height);
    const QByteArray bytes = resource(name);

    // libmagic names the frame's coding process, precision, size and components.
    const ToolRun file =
        runTool(QStringLiteral("file"), "file", {QStringLiteral("-b"), QStringLiteral("-")}, bytes);
    QVERIFY2(file.error.isEmpty(), qPrintable(file.error));
    const QString said = QString::fromUtf8(file.out).trimmed();
    const QStringList facts = said.split(QStringLiteral(", "));
    QCOMPARE(facts.value(0), QStringLiteral("JPEG image data"));
    for (const QString& fact :
         {QStringLiteral("baseline"), QStringLiteral("precision 8"),
          QStringLiteral("%1x%2").arg(width).arg(height), QStringLiteral("components 3")})
        QVERIFY2(facts.contains(fact),
                 qPrintable(QStringLiteral("no \"%1\" in: %2").arg(fact, said)));
    // JFIF: libmagic finds the word six bytes in, whatever segment holds it;
    // the segment that holds it is APP0, right after SOI.
    QVERIFY2(facts.value(1).startsWith(QStringLiteral("JFIF standard ")), qPrintable(said));
    QVERIFY2(bytes.startsWith("\xFF\xD8\xFF\xE0"), "the first segment is no APP0");

    // ImageMagick decodes it all: luminance at full resolution, the two chroma
    // components at half in both directions; any warning (a cut file) fails.
    const ToolRun identify =
        runTool(QStringLiteral("identify"), "imagemagick",
                {QStringLiteral("-format"), QStringLiteral("%[jpeg:sampling-factor]"),
                 QStringLiteral("jpeg:-")},
                bytes);
    QVERIFY2(identify.error.isEmpty(), qPrintable(identify.error));
    QVERIFY2(identify.err.isEmpty(), qPrintable(identify.err));
    QCOMPARE(QString::fromUtf8(identify.out), QStringLiteral("2x2,1x1,1x1"));
    QVERIFY2(bytes.endsWith("\xFF\xD9"), "no EOI marker at the end");
    QCOMPARE(picture(name).size(), QSize(width, height));
}

void TestAssets::icoDirectoryAndBitmaps() {
    const QByteArray bytes = resource(QStringLiteral("icon.ico"));

    // icoutils reads the bitmaps in the order they lie in the file, and says on
    // standard error where one disagrees with its directory entry (its size, its
    // planes), where bytes lie between them and where the file ends short.
    const ToolRun list = runTool(QStringLiteral("icotool"), "icoutils",
                                 {QStringLiteral("--list"), QStringLiteral("-")}, bytes);
    QVERIFY2(list.error.isEmpty(), qPrintable(list.error));
    QVERIFY2(list.err.isEmpty(), qPrintable(list.err));
    QStringList bitmaps, shown;
    for (int i = 0; i < 3; ++i) {
        const IcoImage& image = icoImages[i];
        bitmaps << QStringLiteral("--icon --index=%1 --width=%2 --height=%2 --bit-depth=%3 "
                                  "--palette-size=%4")
                       .arg(i + 1)
                       .arg(image.size)
                       .arg(image.bitDepth)
                       .arg(image.paletteSize);
        shown << QStringLiteral("%1x%1 true").arg(image.size);
    }
    QCOMPARE(QString::fromUtf8(list.out).trimmed().split(u'\n'), bitmaps);

    // ImageMagick takes them in the directory's order, each AND mask as the
    // alpha: "true" where no pixel is transparent.
    const QStringList sizeAndOpaque = {
        QStringLiteral("-format"), QStringLiteral("%wx%h %[opaque]\\n"), QStringLiteral("ico:-")};
    const ToolRun identify =
        runTool(QStringLiteral("identify"), "imagemagick", sizeAndOpaque, bytes);
    QVERIFY2(identify.error.isEmpty(), qPrintable(identify.error));
    QVERIFY2(identify.err.isEmpty(), qPrintable(identify.err));
    QCOMPARE(QString::fromUtf8(identify.out).trimmed().split(u'\n'), shown);

    // The directory entries themselves, by which Windows picks the image it
    // shows: neither tool reports them, so they are read here.
    const auto u16 = [&bytes](qsizetype at) {
        return int(qFromLittleEndian<quint16>(bytes.constData() + at));
    };
    const auto u32 = [&bytes](qsizetype at) {
        return qFromLittleEndian<quint32>(bytes.constData() + at);
    };
    QVERIFY(bytes.size() >= 6 + 16 * 3);
    QCOMPARE(u16(2), 1); // an icon, not a cursor
    QCOMPARE(u16(4), 3);
    quint32 expectedOffset = 6 + 16 * 3;
    for (int i = 0; i < 3; ++i) {
        const qsizetype entry = 6 + 16 * i;
        QCOMPARE(int(quint8(bytes[entry])), icoImages[i].size);
        QCOMPARE(int(quint8(bytes[entry + 1])), icoImages[i].size);
        QCOMPARE(int(quint8(bytes[entry + 2])), 0); // 256 colours and more are written as 0
        QCOMPARE(u16(entry + 4), 1);                // planes
        QCOMPARE(u16(entry + 6), icoImages[i].bitDepth);
        QCOMPARE(u32(entry + 12), expectedOffset); // images follow each other, no gaps
        expectedOffset += u32(entry + 8);
    }
    QCOMPARE(qsizetype(expectedOffset), bytes.size());
}

// The program shows the 1x pictures and the window icon from their decoded
// copies: each must be its source's pixels exactly, as Qt decodes the source,
// and be stored uncompressed, or the program would decode it at start.
void TestAssets::decodedCopies_showTheirSources_data() {
    QTest::addColumn<QString>("decoded");
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("sourceSize"); // which of the ICO's images; 0 for a picture
    QTest::newRow("basmala") << "basmala.ppm"
                             << "basmala.jpg" << 0;
    QTest::newRow("arabic") << "arabic.ppm"
                            << "arabic.jpg" << 0;
    QTest::newRow("transliteration") << "transliteration.ppm"
                                     << "transliteration.jpg" << 0;
    QTest::newRow("icon 16") << "icon-16.ppm"
                             << "icon.ico" << 16;
    QTest::newRow("icon 32") << "icon-32.ppm"
                             << "icon.ico" << 32;
    QTest::newRow("icon 48") << "icon-48.ppm"
                             << "icon.ico" << 48;
}

void TestAssets::decodedCopies_showTheirSources() {
    QFETCH(QString, decoded);
    QFETCH(QString, source);
    QFETCH(int, sourceSize);
    const QResource stored(QStringLiteral(":/") + decoded);
    QVERIFY(stored.isValid());
    QCOMPARE(stored.compressionAlgorithm(), QResource::NoCompression);
    const QByteArray bytes = resource(decoded);
    // Binary PPM, 8 bits, the header exactly as the program reads it.
    const QImage copy = QImage::fromData(bytes, "ppm").convertToFormat(QImage::Format_RGB32);
    QVERIFY(!copy.isNull());
    const QByteArray header = QByteArrayLiteral("P6\n") + QByteArray::number(copy.width()) + ' ' +
                              QByteArray::number(copy.height()) + QByteArrayLiteral("\n255\n");
    QVERIFY(bytes.startsWith(header));
    QCOMPARE(bytes.size(), header.size() + copy.width() * copy.height() * 3);

    QImage original;
    if (sourceSize == 0) {
        original = picture(source);
    } else {
        QImageReader reader(QStringLiteral(":/") + source);
        for (int i = 0; i < reader.imageCount() && original.isNull(); ++i) {
            QVERIFY(reader.jumpToImage(i));
            const QImage image = reader.read();
            if (image.width() == sourceSize)
                original = image.convertToFormat(QImage::Format_RGB32);
        }
    }
    QVERIFY(!original.isNull());
    QCOMPARE(copy.size(), original.size());
    for (int y = 0; y < copy.height(); ++y)
        for (int x = 0; x < copy.width(); ++x)
            if (copy.pixel(x, y) != original.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("%1 differs from %2 at %3,%4")
                                     .arg(decoded, source)
                                     .arg(x)
                                     .arg(y)));
}

// What the program's window icon is made from: Qt must read all three
// images, opaque, with the pixels ImageMagick decodes (its own reading of the
// bottom-up rows and of the 16x16 image's palette).
void TestAssets::icoAgreesWithQtReader() {
    const QByteArray ico = resource(QStringLiteral("icon.ico"));
    QImageReader reader(QStringLiteral(":/icon.ico"));
    QCOMPARE(reader.imageCount(), 3);
    for (int i = 0; i < 3; ++i) {
        QVERIFY(reader.jumpToImage(i));
        const QImage qt = reader.read().convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(!qt.isNull(), qPrintable(reader.errorString()));
        QString error;
        const QImage magick = magickIcoImage(ico, i, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(qt.size(), magick.size());
        for (int y = 0; y < qt.height(); ++y) {
            for (int x = 0; x < qt.width(); ++x) {
                QCOMPARE(qAlpha(qt.pixel(x, y)), 255);
                QCOMPARE(qt.pixel(x, y) & 0xffffffu, magick.pixel(x, y) & 0xffffffu);
            }
        }
    }
}

void TestAssets::inkStaysInsidePicture_data() {
    jpegFormat_data();
}

// No line is cut off: the outermost rows and columns are white.
void TestAssets::inkStaysInsidePicture() {
    QFETCH(QString, name);
    const QImage img = picture(name);
    QVERIFY(!img.isNull());
    auto light = [](QRgb p) { return qGray(p) > 200; };
    for (int x = 0; x < img.width(); ++x) {
        QVERIFY2(light(img.pixel(x, 0)), qPrintable(QStringLiteral("top, x=%1").arg(x)));
        QVERIFY2(light(img.pixel(x, img.height() - 1)),
                 qPrintable(QStringLiteral("bottom, x=%1").arg(x)));
    }
    for (int y = 0; y < img.height(); ++y) {
        QVERIFY2(light(img.pixel(0, y)), qPrintable(QStringLiteral("left, y=%1").arg(y)));
        QVERIFY2(light(img.pixel(img.width() - 1, y)),
                 qPrintable(QStringLiteral("right, y=%1").arg(y)));
    }
}

void TestAssets::linesOfText_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("scale");
    QTest::addColumn<int>("lines");
    for (const int scale : {1, 2}) {
        const char* suffix = scale == 1 ? "" : "@2x";
        for (const auto& [picture, lines] :
             {std::pair{"basmala", 1}, std::pair{"arabic", 5}, std::pair{"transliteration", 7}})
            QTest::addRow("%s%s", picture, suffix)
                << QStringLiteral("%1%2.jpg").arg(QLatin1String(picture), QLatin1String(suffix))
                << scale << lines;
    }
}

void TestAssets::linesOfText() {
    QFETCH(QString, name);
    QFETCH(int, scale);
    QFETCH(int, lines);
    const QImage img = picture(name);
    const QList<Band> bands = textBands(img, scale);
    QCOMPARE(bands.size(), lines);
    // Lines share the height: none is squeezed to a sliver (in rows of the 1x
    // picture, which a 2x line covers in part at its antialiased edges).
    for (const Band& b : bands)
        QVERIFY2((b.bottom - b.top + scale) / scale >= img.height() / scale / (2 * lines),
                 qPrintable(QStringLiteral("rows %1..%2").arg(b.top).arg(b.bottom)));
}

void TestAssets::basmalaHasLongStroke_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("scale");
    QTest::newRow("1x") << QStringLiteral("basmala.jpg") << 1;
    QTest::newRow("2x") << QStringLiteral("basmala@2x.jpg") << 2;
}

// The stretched sin: one stroke across a good part of the line, inside it.
void TestAssets::basmalaHasLongStroke() {
    QFETCH(QString, name);
    QFETCH(int, scale);
    const QImage img = picture(name);
    int row = -1;
    const int run = longestDarkRun(img, &row);
    QVERIFY2(run >= img.width() / 4, qPrintable(QStringLiteral("longest run %1").arg(run)));
    const QList<Band> bands = textBands(img, scale);
    QCOMPARE(bands.size(), 1);
    // It runs through the body of the line, not along its top marks.
    const int height = bands[0].bottom - bands[0].top + 1;
    QVERIFY2(row >= bands[0].top + height / 3 && row <= bands[0].bottom - height / 8,
             qPrintable(QStringLiteral("stroke at row %1 of %2..%3")
                            .arg(row)
                            .arg(bands[0].top)
                            .arg(bands[0].bottom)));
}

void TestAssets::basmalaCentred_data() {
    basmalaHasLongStroke_data();
}

void TestAssets::basmalaCentred() {
    QFETCH(QString, name);
    QFETCH(int, scale);
    const QImage img = picture(name);
    int left = img.width(), right = -1, top = img.height(), bottom = -1;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (qGray(img.pixel(x, y)) < 200) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    const int marginLeft = left, marginRight = img.width() - 1 - right;
    const int marginTop = top, marginBottom = img.height() - 1 - bottom;
    QVERIFY2(qAbs(marginLeft - marginRight) <= 3 * scale &&
                 qAbs(marginTop - marginBottom) <= 3 * scale,
             qPrintable(QStringLiteral("margins left %1 right %2 top %3 bottom %4")
                            .arg(marginLeft)
                            .arg(marginRight)
                            .arg(marginTop)
                            .arg(marginBottom)));
    // One line across the picture, not a small word in its middle.
    QVERIFY(right - left + 1 >= img.width() * 3 / 4);
}

void TestAssets::transliterationRedMarksOnTheirLines_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("scale");
    QTest::newRow("1x") << QStringLiteral("transliteration.jpg") << 1;
    QTest::newRow("2x") << QStringLiteral("transliteration@2x.jpg") << 2;
}

// The red reading marks: the z on the third line, the two apostrophes on the
// fourth, the h on the fifth; everything else black.
void TestAssets::transliterationRedMarksOnTheirLines() {
    QFETCH(QString, name);
    QFETCH(int, scale);
    const QImage img = picture(name);
    const QList<Band> bands = textBands(img, scale);
    QCOMPARE(bands.size(), 7);
    QList<int> redPerLine(7, 0);
    int outside = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (!isReddish(img.pixel(x, y)))
                continue;
            const auto in = std::find_if(bands.cbegin(), bands.cend(), [y](const Band& b) {
                return y >= b.top && y <= b.bottom;
            });
            if (in == bands.cend())
                ++outside;
            else
                ++redPerLine[in - bands.cbegin()];
        }
    }
    QCOMPARE(outside, 0);
    for (int line : {0, 1, 5, 6})
        QVERIFY2(redPerLine[line] == 0, qPrintable(QStringLiteral("red on line %1").arg(line + 1)));
    for (int line : {2, 3, 4})
        QVERIFY2(redPerLine[line] >= 8 * scale * scale,
                 qPrintable(
                     QStringLiteral("line %1: %2 red pixels").arg(line + 1).arg(redPerLine[line])));
}

void TestAssets::doubledPicture_sameDrawingFiner_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("blownUp"); // stands the 1x picture blown up in for the 2x one
    for (const char* name : {"basmala", "arabic", "transliteration"}) {
        QTest::newRow(name) << QString::fromLatin1(name) << false;
        // The check must tell a blown-up picture from one drawn at 2x.
        QTest::addRow("%s, 1x blown up", name) << QString::fromLatin1(name) << true;
    }
}

// The 2x picture shows what the 1x one shows, the lines where they are at
// 1x, and is drawn at its own size: its pixels are not 2x2 blocks.
void TestAssets::doubledPicture_sameDrawingFiner() {
    QFETCH(QString, name);
    QFETCH(bool, blownUp);
    const QImage normal = picture(name + QStringLiteral(".jpg"));
    const QImage doubled = blownUp ? throughJpeg(normal.scaled(normal.size() * 2))
                                   : picture(name + QStringLiteral("@2x.jpg"));
    QCOMPARE(doubled.size(), normal.size() * 2);

    const double difference = meanDifferenceHalved(normal, doubled);
    QVERIFY2(difference < 24, qPrintable(QStringLiteral("mean difference %1").arg(difference)));

    const QList<Band> bands1 = textBands(normal, 1), bands2 = textBands(doubled, 2);
    QCOMPARE(bands2.size(), bands1.size());
    for (qsizetype i = 0; i < bands1.size(); ++i) {
        QVERIFY2(qAbs(bands2[i].top - 2 * bands1[i].top) <= 4 &&
                     qAbs(bands2[i].bottom - 2 * bands1[i].bottom) <= 4,
                 qPrintable(QStringLiteral("line %1: rows %2..%3 at 2x, %4..%5 at 1x")
                                .arg(i + 1)
                                .arg(bands2[i].top)
                                .arg(bands2[i].bottom)
                                .arg(bands1[i].top)
                                .arg(bands1[i].bottom)));
    }

    const double uniform = uniformInkedBlocks(doubled);
    qInfo("%s: %.1f %% of the inked 2x2 blocks uniform, mean difference %.1f", qPrintable(name),
          100 * uniform, difference);
    if (blownUp)
        QVERIFY2(uniform > 0.9, qPrintable(QString::number(uniform)));
    else
        QVERIFY2(uniform < 0.5, qPrintable(QString::number(uniform)));
}

void TestAssets::icon_mostlyRedOnWhiteFillingEdges_data() {
    QTest::addColumn<int>("index"); // in the ICO; -1: the generator's PNG of that size
    QTest::addColumn<int>("size");
    QTest::newRow("48x48") << 0 << 48;
    QTest::newRow("32x32") << 1 << 32;
    QTest::newRow("16x16") << 2 << 16;
    // The larger sizes for the desktop's icon theme, in the same design.
    QTest::newRow("64x64 PNG") << -1 << 64;
    QTest::newRow("128x128 PNG") << -1 << 128;
    QTest::newRow("256x256 PNG") << -1 << 256;
}

void TestAssets::icon_mostlyRedOnWhiteFillingEdges() {
    QFETCH(int, index);
    QFETCH(int, size);
    QImage img;
    if (index < 0) {
        img = QImage(QStringLiteral(ASSETS_SOURCE_DIR "/icon-%1.png").arg(size), "png");
        QVERIFY(!img.hasAlphaChannel());
        img = img.convertToFormat(QImage::Format_RGB32);
    } else {
        QString error;
        img = magickIcoImage(resource(QStringLiteral("icon.ico")), index, &error)
                  .convertToFormat(QImage::Format_RGB32);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    QCOMPARE(img.size(), QSize(size, size));

    const double all = size * size;
    const double red = countPixels(img, isRed) / all, white = countPixels(img, isWhite) / all;
    QVERIFY2(red >= 0.25 && white >= 0.25 && red + white >= 0.8,
             qPrintable(QStringLiteral("red %1, white %2").arg(red).arg(white)));

    // The digits reach close to every edge.
    int left = size, top = size, right = -1, bottom = -1;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (isRed(img.pixel(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    QVERIFY2(
        right - left + 1 >= size * 4 / 5 && bottom - top + 1 >= size * 4 / 5,
        qPrintable(QStringLiteral("red spans %1x%2").arg(right - left + 1).arg(bottom - top + 1)));

    // Each digit is shaded from dark red at its top to bright red below.
    const int cell = size / 2;
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 2; ++col) {
            long upper = 0, lower = 0, nUpper = 0, nLower = 0;
            for (int y = 0; y < cell; ++y) {
                for (int x = 0; x < cell; ++x) {
                    const QRgb p = img.pixel(col * cell + x, row * cell + y);
                    if (!isRed(p))
                        continue;
                    if (y < cell / 3) {
                        upper += qRed(p);
                        ++nUpper;
                    } else if (y >= cell * 2 / 3) {
                        lower += qRed(p);
                        ++nLower;
                    }
                }
            }
            QVERIFY(nUpper > 0 && nLower > 0);
            QVERIFY2(upper / nUpper + 20 < lower / nLower,
                     qPrintable(QStringLiteral("digit %1,%2: top %3, bottom %4")
                                    .arg(row)
                                    .arg(col)
                                    .arg(upper / nUpper)
                                    .arg(lower / nLower)));
        }
    }
}

QTEST_GUILESS_MAIN(TestAssets)
#include "tst_assets.moc"
