// The Debian package made by CPack: its control fields and files, then a real
// install with dpkg, the installed program started under its own Xvfb far
// enough to show its window, and the package removed again; then the same on
// a minimal Debian 12 made with debootstrap, where apt installs only what the
// package declares, and the fonts the program's texts resolve to there.

#include "run.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

const QString packageName = QStringLiteral("dorvenya");
const QString windowName = QStringLiteral("4.444 Dorvenya Duası");

bool packageInstalled() {
    const RunResult r = run(QStringLiteral("dpkg-query"),
                            {QStringLiteral("-W"), QStringLiteral("-f=${Status}"), packageName});
    return r.ok() && r.out.contains(QStringLiteral("install ok installed"));
}

QString desktopEntryValue(const QString& path, const QString& key) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key.toUtf8() + '='))
            return QString::fromUtf8(line.mid(key.size() + 1));
    return {};
}

// Removes the package when the test leaves, on every path, so the machine
// is left as it was found.
class InstalledPackage {
  public:
    ~InstalledPackage() {
        if (m_installed)
            run(QStringLiteral("dpkg"), {QStringLiteral("-r"), packageName});
    }
    RunResult install(const QString& deb) {
        m_installed = true;
        return run(QStringLiteral("dpkg"), {QStringLiteral("-i"), deb});
    }
    RunResult remove() {
        m_installed = false;
        return run(QStringLiteral("dpkg"), {QStringLiteral("-r"), packageName});
    }

  private:
    bool m_installed = false;
};

// An X server of its own: -displayfd lets it pick a free display number, so
// it never collides with another test's server.
class Xvfb {
  public:
    ~Xvfb() {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished();
    }
    QString start() {
        m_process.start(QStringLiteral("Xvfb"),
                        {QStringLiteral("-displayfd"), QStringLiteral("1"),
                         QStringLiteral("-screen"), QStringLiteral("0"),
                         QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                         QStringLiteral("tcp"), QStringLiteral("-noreset")});
        if (!m_process.waitForStarted())
            return {};
        QByteArray out;
        while (!out.contains('\n') && m_process.waitForReadyRead(20000))
            out += m_process.readAllStandardOutput();
        const QByteArray number = out.trimmed();
        return number.isEmpty() ? QString() : QStringLiteral(":") + QString::fromLatin1(number);
    }

  private:
    QProcess m_process;
};

} // namespace

class TestDebPackage : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void controlFields_data();
    void controlFields();
    void contents_areTheInstalledFiles();
    void lintian_findsNoErrorOrWarning();
    void program_isHardened();
    void versions_data();
    void versions();
    void installedProgram_showsItsWindow();
    void cleanSystem_showsWindowInItsFonts();

  private:
    QTemporaryDir m_out;
    QString m_deb;
};

void TestDebPackage::initTestCase() {
    QVERIFY(m_out.isValid());
    const RunResult r =
        run(QStringLiteral(DORVENYA_CPACK_COMMAND),
            {QStringLiteral("--config"), QStringLiteral(DORVENYA_BINARY_DIR "/CPackConfig.cmake"),
             QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), m_out.path()});
    QVERIFY2(r.ok(), r.report());
    const QStringList debs = QDir(m_out.path()).entryList({QStringLiteral("*.deb")}, QDir::Files);
    QCOMPARE(debs.size(), 1);
    m_deb = m_out.filePath(debs.first());
}

void TestDebPackage::controlFields_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("pattern");

    QTest::newRow("Package") << "Package"
                             << "^dorvenya$";
    QTest::newRow("Version") << "Version"
                             << "^" DORVENYA_VERSION "$";
    QTest::newRow("Section") << "Section"
                             << "^utils$";
    QTest::newRow("Maintainer") << "Maintainer"
                                << "^.+ <[^@ ]+@orvelan\\.example>$";
    QTest::newRow("Homepage") << "Homepage"
                              << "^https://orvelan\\.example$";
    // dpkg-shlibdeps: the Qt libraries the program links, with versions.
    QTest::newRow("Depends Qt Core") << "Depends"
                                     << "(^|, )libqt6core6 \\(>= 6";
    QTest::newRow("Depends Qt Gui") << "Depends"
                                    << "(^|, )libqt6gui6 \\(>= 6";
    QTest::newRow("Depends Qt Widgets") << "Depends"
                                        << "(^|, )libqt6widgets6 \\(>= 6";
    // The fonts the windows are laid out with (ui/fonts.cpp).
    QTest::newRow("Depends Liberation Sans") << "Depends"
                                             << "(^|, )fonts-liberation(,|$)";
    QTest::newRow("Depends the cursive Z003") << "Depends"
                                              << "(^|, )fonts-urw-base35(,|$)";
    QTest::newRow("Depends DejaVu Sans") << "Depends"
                                         << "(^|, )fonts-dejavu-core(,|$)";
    // Debian's synopsis does not start with the package's name.
    QTest::newRow("Description") << "Description"
                                 << "(?i)^(?!dorvenya\\b)\\S";
}

void TestDebPackage::controlFields() {
    QFETCH(QString, field);
    QFETCH(QString, pattern);
    const RunResult r = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), m_deb, field});
    QVERIFY2(r.ok(), r.report());
    const QString value = r.out.trimmed();
    QVERIFY2(QRegularExpression(pattern).match(value).hasMatch(),
             qPrintable(field + QStringLiteral(": ") + value));
}

void TestDebPackage::contents_areTheInstalledFiles() {
    const RunResult r = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), m_deb});
    QVERIFY2(r.ok(), r.report());
    QStringList files;
    for (const QString& line : r.out.split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(u'-')) // regular files; directories start with d
            files.append(line.section(QStringLiteral(" ./"), 1));
    }
    files.sort();
    QStringList expected = {
        QStringLiteral("usr/bin/dorvenya"),
        QStringLiteral("usr/share/applications/example.orvelan.Dorvenya.desktop"),
        QStringLiteral("usr/share/doc/dorvenya/changelog.gz"),
        QStringLiteral("usr/share/doc/dorvenya/copyright"),
        QStringLiteral("usr/share/man/man1/dorvenya.1.gz"),
        QStringLiteral("usr/share/icons/hicolor/16x16/apps/example.orvelan.Dorvenya.png"),
        QStringLiteral("usr/share/icons/hicolor/32x32/apps/example.orvelan.Dorvenya.png"),
        QStringLiteral("usr/share/icons/hicolor/48x48/apps/example.orvelan.Dorvenya.png"),
        QStringLiteral("usr/share/icons/hicolor/64x64/apps/example.orvelan.Dorvenya.png"),
        QStringLiteral("usr/share/icons/hicolor/128x128/apps/example.orvelan.Dorvenya.png"),
        QStringLiteral("usr/share/icons/hicolor/256x256/apps/example.orvelan.Dorvenya.png"),
        QStringLiteral("usr/share/metainfo/example.orvelan.Dorvenya.metainfo.xml"),
    };
    expected.sort();
    QCOMPARE(files.join(u'\n'), expected.join(u'\n'));
    // The executable bit survives packaging.
    QVERIFY2(r.out.contains(QRegularExpression(
                 QStringLiteral("^-rwxr-xr-x \\S+ +\\d+ [^\n]* ./usr/bin/dorvenya$"),
                 QRegularExpression::MultilineOption)),
             r.report());
}

// What Debian's archive checks say of the package: no error and no warning.
// The informational tags that stay are printed.
void TestDebPackage::lintian_findsNoErrorOrWarning() {
    if (QStandardPaths::findExecutable(QStringLiteral("lintian")).isEmpty())
        QFAIL("lintian is missing: run tools/install-deps.sh");
    const RunResult r = run(QStringLiteral("lintian"),
                            {QStringLiteral("--pedantic"), QStringLiteral("--display-info"),
                             QStringLiteral("--fail-on"), QStringLiteral("error,warning"), m_deb});
    for (const QString& line : r.out.split(u'\n', Qt::SkipEmptyParts))
        qInfo("%s", qPrintable(line));
    QVERIFY2(r.started, r.report());
    const QRegularExpression serious(QStringLiteral("^[EW]: "),
                                     QRegularExpression::MultilineOption);
    QVERIFY2(!r.out.contains(serious), r.report());
    QVERIFY2(r.exitCode == 0, r.report());
}

// Debian's hardening flags reached the packaged program: position
// independent, stack protector, full RELRO with bind now. FORTIFY is in the
// flags, but where the compiler knows no buffer's size it keeps the plain
// call, and the program has no call of a known size: not counted.
void TestDebPackage::program_isHardened() {
    const QString check = QStandardPaths::findExecutable(QStringLiteral("hardening-check"));
    if (check.isEmpty())
        QFAIL("hardening-check (devscripts) is missing: run tools/install-deps.sh");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const RunResult extracted =
        run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), m_deb, dir.path()});
    QVERIFY2(extracted.ok(), extracted.report());
    // Control flow protection is not among Debian 12's flags.
    const RunResult r =
        run(check, {QStringLiteral("--nofortify"), QStringLiteral("--nocfprotection"),
                    dir.filePath(QStringLiteral("usr/bin/dorvenya"))});
    qInfo("%s", r.out.toUtf8().constData());
    QVERIFY2(r.ok(), r.report());
    for (const char* line : {"Position Independent Executable: yes", "Stack protected: yes",
                             "Read-only relocations: yes", "Immediate binding: yes"})
        QVERIFY2(r.out.contains(QLatin1String(line)),
                 qPrintable(QLatin1String(line) + QStringLiteral(" not in:\n") + r.out));
}

// The project's version as each file of the package writes it.
void TestDebPackage::versions_data() {
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("pattern");
    const QString v = QRegularExpression::escape(QStringLiteral(DORVENYA_VERSION));
    QTest::newRow("changelog: latest entry") << "usr/share/doc/dorvenya/changelog.gz"
                                             << "zcat"
                                             << "^dorvenya \\(" + v + "\\) ";
    QTest::newRow("manual page: .TH") << "usr/share/man/man1/dorvenya.1.gz"
                                      << "zcat"
                                      << "^\\.TH DORVENYA 1 \"[-0-9]+\" \"dorvenya " + v + "\"";
    QTest::newRow("metainfo: newest release")
        << "usr/share/metainfo/example.orvelan.Dorvenya.metainfo.xml"
        << "cat"
        << "<release version=\"" + v + "\"";
}

void TestDebPackage::versions() {
    QFETCH(QString, member);
    QFETCH(QString, command);
    QFETCH(QString, pattern);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const RunResult extracted =
        run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), m_deb, dir.path()});
    QVERIFY2(extracted.ok(), extracted.report());
    const RunResult r = run(command, {dir.filePath(member)});
    QVERIFY2(r.ok(), r.report());
    const QRegularExpressionMatch first =
        QRegularExpression(QStringLiteral("^(\\.TH|dorvenya \\(|\\s*<release ).*$"),
                           QRegularExpression::MultilineOption)
            .match(r.out);
    QVERIFY2(first.hasMatch(), r.report());
    const QString line = first.captured().trimmed();
    QVERIFY2(QRegularExpression(pattern).match(line).hasMatch(), qPrintable(line));
}

void TestDebPackage::installedProgram_showsItsWindow() {
    if (geteuid() != 0)
        QSKIP("not root: installing a package with dpkg needs root (CI runs as root)");
    if (packageInstalled())
        QSKIP("a dorvenya package is already installed on this machine; leaving it alone");
    for (const char* tool : {"Xvfb", "xdotool", "xprop"})
        QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(),
                 qPrintable(QStringLiteral("%1 is missing: run tools/install-deps.sh")
                                .arg(QLatin1String(tool))));

    InstalledPackage package;
    const RunResult installed = package.install(m_deb);
    QVERIFY2(installed.ok(), installed.report());
    QVERIFY(packageInstalled());
    QVERIFY(QFileInfo(QStringLiteral("/usr/bin/dorvenya")).isExecutable());

    Xvfb xvfb;
    const QString display = xvfb.start();
    QVERIFY2(!display.isEmpty(), "Xvfb did not start");

    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    // The lock and request file that keep one program per count file go with HOME,
    // not into the runtime folder or /tmp, where the stopped program would leave them.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    env.insert(QStringLiteral("TMPDIR"), home.path());
    env.insert(QStringLiteral("DISPLAY"), display);
    for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XAUTHORITY"})
        env.remove(QString::fromLatin1(name));

    // Started by its plain name, the way the desktop entry's Exec starts it.
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral("dorvenya"), {});
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));

    const QString pattern =
        QStringLiteral("^") + QRegularExpression::escape(windowName) + QStringLiteral("$");
    RunResult found;
    for (int i = 0; i < 100 && !found.ok(); ++i) {
        QTest::qWait(200);
        QVERIFY2(program.state() == QProcess::Running, program.readAll().constData());
        found = run(QStringLiteral("xdotool"),
                    {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                     QStringLiteral("--name"), pattern},
                    env, 10000);
    }
    QVERIFY2(found.ok(), qPrintable(QStringLiteral("no visible window named ") + windowName));

    // A dock ties the window to its launcher by the entry's StartupWMClass.
    const QString windowId = found.out.section(u'\n', 0, 0).trimmed();
    const RunResult wmClass =
        run(QStringLiteral("xprop"), {QStringLiteral("-id"), windowId, QStringLiteral("WM_CLASS")},
            env, 10000);
    QVERIFY2(wmClass.ok(), wmClass.report());
    const QString startupWmClass = desktopEntryValue(
        QStringLiteral("/usr/share/applications/example.orvelan.Dorvenya.desktop"),
        QStringLiteral("StartupWMClass"));
    QVERIFY(!startupWmClass.isEmpty());
    QVERIFY2(wmClass.out.trimmed().endsWith(QStringLiteral(", \"%1\"").arg(startupWmClass)),
             wmClass.report());

    // It ran as a user's program: the count file at its place in HOME.
    QFile countFile(home.filePath(QStringLiteral("dorvenya.txt")));
    QVERIFY(countFile.open(QIODevice::ReadOnly));
    QCOMPARE(countFile.readAll(), QByteArray("0\r\n"));

    program.terminate();
    if (!program.waitForFinished(5000)) {
        program.kill();
        program.waitForFinished();
    }

    const RunResult removed = package.remove();
    QVERIFY2(removed.ok(), removed.report());
    QVERIFY(!packageInstalled());
    QVERIFY(!QFileInfo::exists(QStringLiteral("/usr/bin/dorvenya")));
}

// A new user's Debian 12 (tests/packaging/cleansystem.sh): the window shows,
// and its texts come in the fonts of the screenshots, not in a fallback.
void TestDebPackage::cleanSystem_showsWindowInItsFonts() {
    if (geteuid() != 0)
        QSKIP("not root: debootstrap, chroot and mount need root (CI runs as root)");
    const RunResult r = run(QStringLiteral(DORVENYA_SOURCE_DIR "/tests/packaging/cleansystem.sh"),
                            {m_deb}, QProcessEnvironment::systemEnvironment(), 25 * 60 * 1000);
    for (const QString& line : r.out.split(u'\n', Qt::SkipEmptyParts))
        qInfo("%s", qPrintable(line));
    QVERIFY2(r.ok(), r.report());
    QVERIFY2(r.out.contains(QRegularExpression(QStringLiteral("^window: \\d+$"),
                                               QRegularExpression::MultilineOption)),
             r.report());

    // "font: FILE|FAMILY|STYLE" for every font file the program has open.
    QStringList fonts;
    for (const QString& line : r.out.split(u'\n', Qt::SkipEmptyParts))
        if (line.startsWith(QStringLiteral("font: ")))
            fonts.append(line.section(u'|', 1));
    fonts.sort();
    // The count box and the help boxes ("MS Sans Serif", bold), the author line ("Lucida
    // Handwriting", cursive), the buttons (the default font).
    for (const char* expected : {"Liberation Sans|Bold", "Z003|Medium Italic", "DejaVu Sans|Book"})
        QVERIFY2(fonts.contains(QString::fromLatin1(expected)),
                 qPrintable(QStringLiteral("%1 not among: %2")
                                .arg(QLatin1String(expected), fonts.join(QStringLiteral(", ")))));
}

QTEST_GUILESS_MAIN(TestDebPackage)
#include "tst_debpackage.moc"
