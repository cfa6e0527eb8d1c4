// The view of a decoded picture stored in the program: exactly one binary
// PPM of 8 bits, or nothing, since it reads the bytes in place.
#include "storedimage.h"

#include <QtTest>

// Checks viewOfPpm against hand-made byte arrays, and storedImage against a resource path that
// does not exist.
class TestStoredImage : public QObject {
    Q_OBJECT

  private slots:
    void viewOfPpm_data();
    void viewOfPpm();
    void storedImage_missingResource_isNull();
};

void TestStoredImage::viewOfPpm_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size"); // empty: refused
    // Two pixels of three bytes each, so both 2 by 1 and 1 by 2 need exactly these 6 bytes after
    // the header.
    const QByteArray pixels("\x01\x02\x03\xfe\xfd\xfc", 6);
    QTest::newRow("2 by 1") << QByteArray("P6\n2 1\n255\n") + pixels << QSize(2, 1);
    QTest::newRow("1 by 2") << QByteArray("P6\n1 2\n255\n") + pixels << QSize(1, 2);
    QTest::newRow("empty") << QByteArray() << QSize();
    QTest::newRow("plain PPM") << QByteArray("P3\n2 1\n255\n") + pixels << QSize();
    QTest::newRow("grey PGM") << QByteArray("P5\n6 1\n255\n") + pixels << QSize();
    QTest::newRow("comment") << QByteArray("P6\n# x\n2 1\n255\n") + pixels << QSize();
    QTest::newRow("16 bits") << QByteArray("P6\n1 1\n65535\n") + pixels << QSize();
    QTest::newRow("no width") << QByteArray("P6\n0 2\n255\n") + pixels << QSize();
    QTest::newRow("one byte short") << QByteArray("P6\n2 1\n255\n") + pixels.left(5) << QSize();
    QTest::newRow("one byte over") << QByteArray("P6\n2 1\n255\n") + pixels + 'x' << QSize();
    // 999999 by 999999 pixels would need far more than the 6 bytes given, so the view must be
    // refused rather than read past the end.
    QTest::newRow("larger than its bytes")
        << QByteArray("P6\n999999 999999\n255\n") + pixels << QSize();
    QTest::newRow("header cut off") << QByteArray("P6\n2") << QSize();
    QTest::newRow("sign") << QByteArray("P6\n-2 1\n255\n") + pixels << QSize();
}

void TestStoredImage::viewOfPpm() {
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const QImage view = ui::viewOfPpm(data, bytes.size());
    // A default QSize() is -1 by -1 and counts as empty, so it marks the rows expected to be
    // refused.
    if (size.isEmpty()) {
        QVERIFY(view.isNull());
        return;
    }
    QCOMPARE(view.size(), size);
    // In place: the image is the bytes after the header, not a copy.
    QCOMPARE(view.constBits(), data + bytes.size() - 6);
    QCOMPARE(view.pixel(0, 0), qRgb(1, 2, 3));
    // The last pixel is (1, 0) for 2 by 1 and (0, 1) for 1 by 2, and in both it is the second
    // triple.
    QCOMPARE(view.pixel(size.width() - 1, size.height() - 1), qRgb(0xfe, 0xfd, 0xfc));
}

void TestStoredImage::storedImage_missingResource_isNull() {
    QVERIFY(ui::storedImage(QStringLiteral(":/no-such-picture.ppm")).isNull());
}

QTEST_GUILESS_MAIN(TestStoredImage)
#include "tst_storedimage.moc"
