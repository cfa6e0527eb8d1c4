// cmake --install into a DESTDIR: the files a Linux desktop needs, accepted
// by Debian's validators, and pointing at each other correctly.

#include "run.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QXmlStreamReader>

#include <functional>

namespace {

// Installs the build once with cmake --install into a temporary DESTDIR, then every slot reads
// that staged tree through installed(), so each check after initTestCase depends on that install
// having passed. The checks compare the exact list of installed files, run desktop-file-validate
// and appstreamcli on copies that a data-driven edit may break, and cross-check the desktop entry
// and metainfo against the staged binary, icons, version and committed screenshots. The icons are
// compared with the frames of the source ICO and, at larger sizes, with the committed PNGs byte
// for byte. A missing validator is reported by requireTool as a warning, and the slot then fails
// on its empty path.
const QString appId = QStringLiteral("example.orvelan.Dorvenya");
const QString desktopPath =
    QStringLiteral("usr/share/applications/example.orvelan.Dorvenya.desktop");
const QString metainfoPath =
    QStringLiteral("usr/share/metainfo/example.orvelan.Dorvenya.metainfo.xml");

// QString::arg fills every %1 with the size before %2 takes the id, so 48 gives
// usr/share/icons/hicolor/48x48/apps/example.orvelan.Dorvenya.png.
QString iconPath(int size) {
    return QStringLiteral("usr/share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(appId);
}

// Key=value lines of the [Desktop Entry] group.
QMap<QString, QString> readDesktopEntry(const QString& path) {
    // An unreadable file yields an empty map, so callers fail on empty values rather than crash.
    QMap<QString, QString> entry;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return entry;
    // Turned on only by the [Desktop Entry] header and off by any other group header, so keys of
    // later groups such as desktop actions are left out.
    bool inGroup = false;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        // The key is the text before the first '=' and the value all after it, so "Exec=a=b" maps
        // Exec to "a=b"; a repeated key keeps its last value.
        if (line.startsWith(u'['))
            inGroup = line == QLatin1String("[Desktop Entry]");
        else if (inGroup && line.contains(u'='))
            entry.insert(line.section(u'=', 0, 0), line.section(u'=', 1));
    }
    return entry;
}

// Returns an empty string when the tool is not on PATH; callers turn that into a failed QVERIFY.
QString requireTool(const char* name) {
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (path.isEmpty())
        qWarning("%s is missing: run tools/install-deps.sh", name);
    return path;
}

} // namespace

class TestDesktopInstall : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();

    void install_putsExactlyTheDesktopFiles();
    void desktopEntry_passesValidator_data();
    void desktopEntry_passesValidator();
    void metainfo_passesValidator_data();
    void metainfo_passesValidator();
    void desktopEntry_pointsAtInstalledProgramAndIcon();
    void metainfo_matchesDesktopEntryAndRelease();
    void metainfo_screenshotsAreTheCommittedOnes();
    void icons_areTheProgramIconFrames_data();
    void icons_areTheProgramIconFrames();
    void largeIcons_areTheGeneratedOnes_data();
    void largeIcons_areTheGeneratedOnes();

  private:
    // Maps a path relative to the install root, such as "usr/bin/dorvenya", onto the temporary
    // root.
    QString installed(const QString& relative) const { return m_root.filePath(relative); }

    // Holds the staged install for the whole test run and is deleted with the test object.
    QTemporaryDir m_root;
};

void TestDesktopInstall::initTestCase() {
    QVERIFY(m_root.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // DESTDIR is put in front of every install destination, so --prefix /usr lands under the
    // temporary root instead of the real /usr.
    env.insert(QStringLiteral("DESTDIR"), m_root.path());
    const RunResult r = run(QStringLiteral(DORVENYA_CMAKE_COMMAND),
                            {QStringLiteral("--install"), QStringLiteral(DORVENYA_BINARY_DIR),
                             QStringLiteral("--prefix"), QStringLiteral("/usr")},
                            env);
    QVERIFY2(r.ok(), r.report());
}

void TestDesktopInstall::install_putsExactlyTheDesktopFiles() {
    QStringList files;
    // Hidden files are listed too, so a stray dotfile counts as an unexpected file; directories
    // are not listed, so an empty folder goes unnoticed.
    QDirIterator it(m_root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(m_root.path()).relativeFilePath(it.next()));
    files.sort();

    QStringList expected = {
        QStringLiteral("usr/bin/dorvenya"),
        desktopPath,
        metainfoPath,
        QStringLiteral("usr/share/man/man1/dorvenya.1.gz"),
        iconPath(16),
        iconPath(32),
        iconPath(48),
        iconPath(64),
        iconPath(128),
        iconPath(256),
    };
    expected.sort();
    // Comparing the joined lists prints both whole lists on a mismatch instead of only a count.
    QCOMPARE(files.join(u'\n'), expected.join(u'\n'));
    QVERIFY(QFileInfo(installed(QStringLiteral("usr/bin/dorvenya"))).isExecutable());
}

// Each validator also gets a copy with a known fault, so a quiet pass means
// the file is good and not that the check looked at nothing.
void TestDesktopInstall::desktopEntry_passesValidator_data() {
    // edit rewrites the installed text before validation; valid says whether the validator must
    // accept the result.
    QTest::addColumn<std::function<QString(QString)>>("edit");
    QTest::addColumn<bool>("valid");

    QTest::newRow("as installed") << std::function<QString(QString)>([](QString s) { return s; })
                                  << true;
    QTest::newRow("without Type") << std::function<QString(QString)>([](QString s) {
        return s.remove(QStringLiteral("Type=Application\n"));
    }) << false;
}

void TestDesktopInstall::desktopEntry_passesValidator() {
    QFETCH(std::function<QString(QString)>, edit);
    QFETCH(bool, valid);
    const QString validator = requireTool("desktop-file-validate");
    QVERIFY(!validator.isEmpty());

    QFile in(installed(desktopPath));
    QVERIFY(in.open(QIODevice::ReadOnly));
    QTemporaryDir dir;
    // The copy keeps the installed file name, so the validator sees the same name as the real
    // entry.
    const QString copy = dir.filePath(QFileInfo(desktopPath).fileName());
    QFile out(copy);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(edit(QString::fromUtf8(in.readAll())).toUtf8());
    out.close();

    const RunResult r = run(validator, {copy});
    QVERIFY(r.started);
    // desktop-file-validate exits 0 on warnings; any output is a finding.
    const bool passed = r.exitCode == 0 && (r.out + r.err).trimmed().isEmpty();
    QVERIFY2(passed == valid, r.report());
}

void TestDesktopInstall::metainfo_passesValidator_data() {
    QTest::addColumn<std::function<QString(QString)>>("edit");
    QTest::addColumn<bool>("valid");

    QTest::newRow("as installed") << std::function<QString(QString)>([](QString s) { return s; })
                                  << true;
    QTest::newRow("without launchable") << std::function<QString(QString)>([](QString s) {
        return s.remove(QRegularExpression(QStringLiteral("<launchable[^\n]*\n")));
    }) << false;
}

void TestDesktopInstall::metainfo_passesValidator() {
    QFETCH(std::function<QString(QString)>, edit);
    QFETCH(bool, valid);
    const QString validator = requireTool("appstreamcli");
    QVERIFY(!validator.isEmpty());

    QFile in(installed(metainfoPath));
    QVERIFY(in.open(QIODevice::ReadOnly));
    QTemporaryDir dir;
    const QString copy = dir.filePath(QFileInfo(metainfoPath).fileName());
    QFile out(copy);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(edit(QString::fromUtf8(in.readAll())).toUtf8());
    out.close();

    // --strict fails on every issue above "pedantic". The one override: the
    // validator does not know the reserved .example top-level domain of the id.
    const RunResult r =
        run(validator,
            {QStringLiteral("validate"), QStringLiteral("--no-net"), QStringLiteral("--strict"),
             QStringLiteral("--override=cid-maybe-not-rdns=pedantic"), copy});
    QVERIFY(r.started);
    // For appstreamcli the exit code alone decides, since --strict already turns the findings into
    // a failing status.
    QVERIFY2((r.exitCode == 0) == valid, r.report());
}

void TestDesktopInstall::desktopEntry_pointsAtInstalledProgramAndIcon() {
    const auto entry = readDesktopEntry(installed(desktopPath));
    QCOMPARE(entry.value(QStringLiteral("Name")), QStringLiteral("4.444 Dorvenya Duası"));
    QVERIFY(
        entry.value(QStringLiteral("Categories")).split(u';').contains(QStringLiteral("Utility")));
    QVERIFY(!entry.value(QStringLiteral("Comment")).isEmpty());

    // The launcher runs the binary by name from PATH, i.e. from bin/.
    const QString exec = entry.value(QStringLiteral("Exec")).section(u' ', 0, 0);
    QVERIFY2(QFileInfo(installed(QStringLiteral("usr/bin/") + exec)).isExecutable(),
             qPrintable(exec));

    const QString icon = entry.value(QStringLiteral("Icon"));
    // Icon holds a theme name, not a path, so each of the six sizes must exist under that name.
    for (int size : {16, 32, 48, 64, 128, 256}) {
        const QString png =
            QStringLiteral("usr/share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(icon);
        QVERIFY2(QFileInfo::exists(installed(png)), qPrintable(png));
    }
}

void TestDesktopInstall::metainfo_matchesDesktopEntryAndRelease() {
    QFile f(installed(metainfoPath));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&f);
    QString id, launchable, binary, release, rating;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto name = xml.name();
        // readElementText consumes the element up to its end tag, while release and content_rating
        // are read from attributes of the start element.
        if (name == u"id")
            id = xml.readElementText();
        else if (name == u"launchable")
            launchable = xml.readElementText();
        else if (name == u"binary")
            binary = xml.readElementText();
        else if (name == u"release")
            release = xml.attributes().value(QStringLiteral("version")).toString();
        else if (name == u"content_rating")
            rating = xml.attributes().value(QStringLiteral("type")).toString();
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));

    // The id plus ".metainfo.xml" must be the installed file name, e.g.
    // example.orvelan.Dorvenya.metainfo.xml.
    QCOMPARE(id + QStringLiteral(".metainfo.xml"), QFileInfo(metainfoPath).fileName());
    QCOMPARE(launchable, QFileInfo(desktopPath).fileName());
    QVERIFY(QFileInfo(installed(QStringLiteral("usr/bin/") + binary)).isExecutable());
    QCOMPARE(release, QStringLiteral(DORVENYA_VERSION));
    QVERIFY(rating.startsWith(QStringLiteral("oars-")));
}

// The screenshots are served from the project's site; each URL names the
// picture committed under docs/, at the size the metadata gives.
void TestDesktopInstall::metainfo_screenshotsAreTheCommittedOnes() {
    QFile f(installed(metainfoPath));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&f);
    int count = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"image")
            continue;
        // The size is read before readElementText, which moves past the start element and its
        // attributes; a missing width or height gives 0 and fails the size comparison.
        const QSize size(xml.attributes().value(QStringLiteral("width")).toInt(),
                         xml.attributes().value(QStringLiteral("height")).toInt());
        const QUrl url(xml.readElementText());
        QCOMPARE(url.scheme(), QStringLiteral("https"));
        // Only the URL's last path part is used, looked up under docs/, so nothing is fetched from
        // the network.
        const QString committed = QStringLiteral(DORVENYA_SOURCE_DIR "/docs/") + url.fileName();
        const QImage picture(committed);
        QVERIFY2(!picture.isNull(), qPrintable(committed));
        QCOMPARE(picture.size(), size);
        ++count;
    }
    QVERIFY(!xml.hasError());
    // Without this, metainfo with no image at all would pass the loop above silently.
    QVERIFY(count > 0);
}

void TestDesktopInstall::icons_areTheProgramIconFrames_data() {
    QTest::addColumn<int>("size");
    QTest::newRow("16") << 16;
    QTest::newRow("32") << 32;
    QTest::newRow("48") << 48;
}

void TestDesktopInstall::icons_areTheProgramIconFrames() {
    QFETCH(int, size);

    QImage frame;
    // Frames are read in order until one has the wanted width; jumpToNextImage returns false after
    // the last frame, leaving frame null.
    QImageReader ico(QStringLiteral(DORVENYA_SOURCE_DIR "/assets/icon.ico"), "ico");
    do {
        const QImage image = ico.read();
        QVERIFY2(!image.isNull(), qPrintable(ico.errorString()));
        if (image.width() == size)
            frame = image;
    } while (frame.isNull() && ico.jumpToNextImage());
    QVERIFY2(!frame.isNull(), "the ICO holds no frame of this size");

    const QImage png(installed(iconPath(size)), "png");
    QCOMPARE(png.size(), QSize(size, size));
    // Both images are converted to RGB32 so pixel() compares the same format; the first differing
    // pixel fails with its coordinates.
    QVERIFY(!png.hasAlphaChannel());
    const QImage a = png.convertToFormat(QImage::Format_RGB32);
    const QImage b = frame.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            QVERIFY2(a.pixel(x, y) == b.pixel(x, y),
                     qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
}

void TestDesktopInstall::largeIcons_areTheGeneratedOnes_data() {
    QTest::addColumn<int>("size");
    QTest::newRow("64") << 64;
    QTest::newRow("128") << 128;
    QTest::newRow("256") << 256;
}

// The sizes above the ICO's: the generator's PNGs as committed, opaque, and
// the ICO's design: made as small as the 48x48 frame, they look like it.
void TestDesktopInstall::largeIcons_areTheGeneratedOnes() {
    QFETCH(int, size);
    QFile installedFile(installed(iconPath(size)));
    QFile committed(QStringLiteral(DORVENYA_SOURCE_DIR "/assets/icon-%1.png").arg(size));
    QVERIFY(installedFile.open(QIODevice::ReadOnly));
    QVERIFY(committed.open(QIODevice::ReadOnly));
    const QByteArray bytes = installedFile.readAll();
    // The installed PNG must be the committed file byte for byte, not just an equal-looking
    // picture.
    QCOMPARE(bytes, committed.readAll());

    const QImage png = QImage::fromData(bytes, "png");
    QCOMPARE(png.size(), QSize(size, size));
    QVERIFY(!png.hasAlphaChannel());

    QImageReader ico(QStringLiteral(DORVENYA_SOURCE_DIR "/assets/icon.ico"), "ico");
    // The ICO's first frame is taken, and the next line requires it to be the 48x48 one.
    const QImage frame48 = ico.read().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(frame48.size(), QSize(48, 48));
    const QImage small = png.convertToFormat(QImage::Format_RGB32)
                             .scaled(48, 48, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Summed absolute red, green and blue differences over all 48x48 pixels.
    double difference = 0;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) {
            const QRgb a = small.pixel(x, y), b = frame48.pixel(x, y);
            difference +=
                qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
        }
    }
    // Dividing by 3*48*48 = 6912 gives the mean difference per channel on the 0..255 scale; a
    // total of 69120 gives 10.0, under the limit of 20.
    difference /= 3.0 * 48 * 48;
    qInfo("%dx%d made 48x48: mean difference %.1f from the ICO's frame", size, size, difference);
    QVERIFY2(difference < 20, qPrintable(QString::number(difference)));
}

QTEST_GUILESS_MAIN(TestDesktopInstall)
#include "tst_desktopinstall.moc"
