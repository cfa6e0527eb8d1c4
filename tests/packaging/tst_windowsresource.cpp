// The Windows resource script, compiled with Debian's MinGW windres, read back
// with pefile (peresources.py) from the programs that carry it: the compiled
// script linked alone into a resource library by the MinGW linker, a trivial
// program linked with it, and dorvenya.exe and the setup when the Windows
// build made them. The icon, byte for byte the program's ICO, and the version
// record with its Turkish strings intact, and the application manifest as
// Windows reads it.

#include "run.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVersionNumber>
#include <QXmlStreamReader>
#include <QtEndian>

namespace {

constexpr int rtIcon = 3;
constexpr int rtGroupIcon = 14;
constexpr int rtVersion = 16;
constexpr int rtManifest = 24;

struct Resource {
    int type = 0; // numeric types only; the script uses no named ones
    QString name; // "#id" for numeric names
    QByteArray data;
};

quint16 u16(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<quint16>(b.constData() + at);
}
quint32 u32(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<quint32>(b.constData() + at);
}

quint32 number(const QJsonObject& o, const char* key) {
    return quint32(o.value(QLatin1String(key)).toInteger(-1));
}

QList<Resource> ofType(const QList<Resource>& list, int type) {
    QList<Resource> found;
    for (const Resource& r : list)
        if (r.type == type)
            found.append(r);
    return found;
}

// The values of every element of that name in that namespace: an attribute,
// or the text when `attribute` is empty. Windows ignores a setting in the
// wrong namespace, so the namespace counts.
QStringList xmlValues(const QByteArray& xml, const QString& ns, const QString& element,
                      const QString& attribute) {
    QStringList values;
    QXmlStreamReader x(xml);
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement || x.namespaceUri() != ns ||
            x.name() != element)
            continue;
        values.append(attribute.isEmpty() ? x.readElementText().trimmed()
                                          : x.attributes().value(attribute).toString());
    }
    return values;
}

QString versionString(quint32 ms, quint32 ls) {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(ms >> 16)
        .arg(ms & 0xFFFF)
        .arg(ls >> 16)
        .arg(ls & 0xFFFF);
}

} // namespace

// Where the resources are read from; each check runs over all of them.
const QString fromRes = QStringLiteral("res");
const QString fromTestExe = QStringLiteral("test exe");
const QString fromProgram = QStringLiteral("dorvenya.exe");
const QString fromSetup = QStringLiteral("setup");

// The project's version in the forms the program's record takes: four
// numbers, and the text of major and two-digit minor ("1.00").
const QVersionNumber projectVersion = QVersionNumber::fromString(QStringLiteral(DORVENYA_VERSION));
QString fourNumbers() {
    return QStringLiteral("%1.%2.%3.0")
        .arg(projectVersion.majorVersion())
        .arg(projectVersion.minorVersion())
        .arg(projectVersion.microVersion());
}
QString programVersionText() {
    QString text = QStringLiteral("%1.%2")
                       .arg(projectVersion.majorVersion())
                       .arg(projectVersion.minorVersion(), 2, 10, QLatin1Char('0'));
    if (projectVersion.microVersion() != 0)
        text += QStringLiteral(".%1").arg(projectVersion.microVersion());
    return text;
}

struct Source {
    QString skip;  // why this row cannot run on this machine
    QString error; // why the file did not read
    QList<Resource> resources;
    QJsonArray versions; // the version records as peresources.py gives them
};

class TestWindowsResource : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void icon_isTheProgramIconByteForByte_data() { sourceRows(); }
    void icon_isTheProgramIconByteForByte();
    void versionRecord_fixedPart_data() { sourceRows(); }
    void versionRecord_fixedPart();
    void versionRecord_strings_data();
    void versionRecord_strings();
    void setupVersion_data();
    void setupVersion();
    void manifest_isTheFileByteForByte_data() { sourceRows(); }
    void manifest_isTheFileByteForByte();
    void manifest_settings_data();
    void manifest_settings();

  private:
    void buildFromScript();
    void readFile(const QString& source, const QString& path);
    static void sourceRows();
    void single(int type, Resource& out);
    void versionRecord(QJsonObject& out);

    QTemporaryDir m_dir;
    QMap<QString, Source> m_sources;
    const Source* m_current = nullptr;
    QByteArray m_ico;
    QByteArray m_manifest;
};

void TestWindowsResource::initTestCase() {
    QVERIFY(m_dir.isValid());
    QFile ico(QStringLiteral(DORVENYA_SOURCE_DIR "/assets/icon.ico"));
    QVERIFY(ico.open(QIODevice::ReadOnly));
    m_ico = ico.readAll();
    QVERIFY(m_ico.size() >= 6);
    QFile manifest(QStringLiteral(DORVENYA_SOURCE_DIR "/packaging/windows/dorvenya.manifest"));
    QVERIFY(manifest.open(QIODevice::ReadOnly));
    m_manifest = manifest.readAll();

    buildFromScript();
    if (QTest::currentTestFailed())
        return;
    const QString program = QStringLiteral(DORVENYA_WINDOWS_EXE);
    const QString setup = QStringLiteral(DORVENYA_WINDOWS_SETUP);
    if (QFileInfo::exists(program))
        readFile(fromProgram, program);
    else if (QFileInfo::exists(setup))
        // One build makes both: the program's rows must not skip unseen.
        m_sources[fromProgram].error =
            program + QStringLiteral(" is missing, though the Windows build made ") + setup;
    else
        m_sources[fromProgram].skip =
            program + QStringLiteral(" is missing: build it with tools/build-windows.sh");
    if (QFileInfo::exists(setup))
        readFile(fromSetup, setup);
    else
        m_sources[fromSetup].skip =
            setup + QStringLiteral(" is missing: build it with tools/build-windows.sh");
}

// The compiled script in a resource library made by the MinGW linker alone
// (pefile reads programs, not .res files), and a trivial program linked with
// it: PEs to read whether or not the full Windows build has run.
void TestWindowsResource::buildFromScript() {
    const QString windres =
        QStandardPaths::findExecutable(QStringLiteral("x86_64-w64-mingw32-windres"));
    if (windres.isEmpty()) {
        m_sources[fromRes].skip = m_sources[fromTestExe].skip =
            QStringLiteral("x86_64-w64-mingw32-windres is missing (binutils-mingw-w64-x86-64); "
                           "the resource script was not compiled");
        return;
    }
    // The host preprocessor serves, so the .res needs no MinGW compiler; that
    // is why the script includes no Windows header. The test runs outside the
    // script's folder: the icon's relative path must resolve against the
    // script's own folder, as the Windows build will do.
    const QString cpp = QStandardPaths::findExecutable(QStringLiteral("cpp"));
    QVERIFY2(!cpp.isEmpty(), "no C preprocessor (cpp) for windres");
    const QString res = m_dir.filePath(QStringLiteral("dorvenya.res"));
    const QString rc = QStringLiteral(DORVENYA_SOURCE_DIR "/packaging/windows/dorvenya.rc");
    RunResult r = run(windres, {QStringLiteral("--preprocessor=") + cpp, QStringLiteral("-I"),
                                QStringLiteral(DORVENYA_VERSION_INCLUDE_DIR), QStringLiteral("-O"),
                                QStringLiteral("res"), rc, QStringLiteral("-o"), res});
    QVERIFY2(r.ok(), r.report());
    const QString object = m_dir.filePath(QStringLiteral("dorvenya-res.o"));
    r = run(windres,
            {QStringLiteral("-J"), QStringLiteral("res"), QStringLiteral("-O"),
             QStringLiteral("coff"), QStringLiteral("-i"), res, QStringLiteral("-o"), object});
    QVERIFY2(r.ok(), r.report());

    // The linker comes with windres; a library of resources has no code to enter.
    const QString ld = QStandardPaths::findExecutable(QStringLiteral("x86_64-w64-mingw32-ld"));
    QVERIFY2(!ld.isEmpty(), "x86_64-w64-mingw32-ld is missing (binutils-mingw-w64-x86-64)");
    const QString library = m_dir.filePath(QStringLiteral("dorvenya-res.dll"));
    r = run(ld, {QStringLiteral("--dll"), QStringLiteral("-e"), QStringLiteral("0"), object,
                 QStringLiteral("-o"), library});
    QVERIFY2(r.ok(), r.report());
    readFile(fromRes, library);

    const QString gcc =
        QStandardPaths::findExecutable(QStringLiteral("x86_64-w64-mingw32-gcc-posix"));
    if (gcc.isEmpty()) {
        m_sources[fromTestExe].skip =
            QStringLiteral("x86_64-w64-mingw32-gcc-posix is missing (gcc-mingw-w64-x86-64-posix); "
                           "no test program was linked");
        return;
    }
    const QString main = m_dir.filePath(QStringLiteral("main.c"));
    QFile c(main);
    QVERIFY(c.open(QIODevice::WriteOnly));
    c.write("int main(void) { return 0; }\n");
    c.close();
    const QString exe = m_dir.filePath(QStringLiteral("test.exe"));
    r = run(gcc, {QStringLiteral("-s"), main, object, QStringLiteral("-o"), exe});
    QVERIFY2(r.ok(), r.report());
    readFile(fromTestExe, exe);
}

// pefile reads the file; what it found comes back as JSON.
void TestWindowsResource::readFile(const QString& source, const QString& path) {
    Source& s = m_sources[source];
    const RunResult r = run(QStringLiteral(DORVENYA_PERESOURCES), {path});
    if (!r.ok()) {
        s.error = QStringLiteral("peresources.py: ") + QString::fromUtf8(r.report()).trimmed();
        return;
    }
    QJsonParseError parse;
    const QJsonObject found = QJsonDocument::fromJson(r.out.toUtf8(), &parse).object();
    if (parse.error != QJsonParseError::NoError) {
        s.error = QStringLiteral("peresources.py %1: %2").arg(path, parse.errorString());
        return;
    }
    for (const QJsonValue& v : found.value(QLatin1String("resources")).toArray()) {
        const QJsonObject o = v.toObject();
        s.resources.append(
            {o.value(QLatin1String("type")).toInt(), o.value(QLatin1String("name")).toString(),
             QByteArray::fromBase64(o.value(QLatin1String("data")).toString().toLatin1())});
    }
    s.versions = found.value(QLatin1String("versions")).toArray();
}

void TestWindowsResource::sourceRows() {
    QTest::addColumn<QString>("source");
    for (const QString& source : {fromRes, fromTestExe, fromProgram})
        QTest::newRow(qPrintable(source)) << source;
}

// Every test's first column names the file its resources come from.
void TestWindowsResource::init() {
    QFETCH(QString, source);
    m_current = &m_sources[source];
    if (!m_current->skip.isEmpty())
        QSKIP(qPrintable(m_current->skip));
    QVERIFY2(m_current->error.isEmpty(),
             qPrintable(source + QStringLiteral(": ") + m_current->error));
}

// The one resource of this type, id 1.
void TestWindowsResource::single(int type, Resource& out) {
    const QList<Resource> found = ofType(m_current->resources, type);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().name, QStringLiteral("#1"));
    out = found.first();
}

void TestWindowsResource::versionRecord(QJsonObject& out) {
    Resource r;
    single(rtVersion, r); // 1 is VS_VERSION_INFO
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(m_current->versions.size(), 1);
    out = m_current->versions.first().toObject();
    QCOMPARE(out.value(QLatin1String("key")).toString(), QStringLiteral("VS_VERSION_INFO"));
}

void TestWindowsResource::icon_isTheProgramIconByteForByte() {
    Resource group;
    single(rtGroupIcon, group);
    if (QTest::currentTestFailed())
        return;
    QMap<QString, QByteArray> icons;
    for (const Resource& r : ofType(m_current->resources, rtIcon))
        icons.insert(r.name, r.data);

    // ICO directory entries are 16 bytes; group entries 14, naming an RT_ICON
    // resource instead of a file offset. Same frames, same order, same bytes.
    // Read here: pefile does not take the group apart, and the ICO that
    // wrestool rebuilds from it carries stray bytes past its last image.
    const QByteArray& g = group.data;
    const quint16 count = u16(m_ico, 4);
    QCOMPARE(count, quint16(3));
    QVERIFY(g.size() >= 6);
    QCOMPARE(u16(g, 2), quint16(1));
    QCOMPARE(u16(g, 4), count);
    QCOMPARE(g.size(), 6 + 14 * count);
    QCOMPARE(icons.size(), int(count));
    const QList<int> sizes = {48, 32, 16};
    for (int i = 0; i < count; ++i) {
        const qsizetype fe = 6 + 16 * i;
        const qsizetype ge = 6 + 14 * i;
        QCOMPARE(quint8(g.at(ge)), quint8(sizes.at(i))); // width; 0 would mean 256
        QCOMPARE(quint8(g.at(ge + 1)), quint8(sizes.at(i)));
        QCOMPARE(g.mid(ge, 12), m_ico.mid(fe, 12)); // size, colours, planes, bits, byte count
        const QString id = QStringLiteral("#%1").arg(u16(g, ge + 12));
        QVERIFY2(icons.contains(id), qPrintable(id));
        QCOMPARE(icons.value(id), m_ico.mid(u32(m_ico, fe + 12), u32(m_ico, fe + 8)));
    }
}

void TestWindowsResource::versionRecord_fixedPart() {
    QJsonObject version;
    versionRecord(version);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(version.value(QLatin1String("valueLength")).toInt(), 52); // VS_FIXEDFILEINFO
    const QJsonObject fixed = version.value(QLatin1String("fixed")).toObject();
    QCOMPARE(number(fixed, "Signature"), quint32(0xFEEF04BD));
    QCOMPARE(versionString(number(fixed, "FileVersionMS"), number(fixed, "FileVersionLS")),
             fourNumbers());
    QCOMPARE(versionString(number(fixed, "ProductVersionMS"), number(fixed, "ProductVersionLS")),
             fourNumbers());
    QCOMPARE(number(fixed, "FileOS"), quint32(0x40004)); // VOS_NT_WINDOWS32
    QCOMPARE(number(fixed, "FileType"), quint32(1));     // VFT_APP

    const QJsonArray vars = version.value(QLatin1String("varFileInfo")).toArray();
    QCOMPARE(vars.size(), 1);
    const QJsonObject translation = vars.first().toObject();
    QCOMPARE(translation.value(QLatin1String("key")).toString(), QStringLiteral("Translation"));
    QCOMPARE(translation.value(QLatin1String("valueLength")).toInt(), 4);
    // Turkish (0x041F), UTF-16 (1200)
    QCOMPARE(translation.value(QLatin1String("value")).toString(), QStringLiteral("0x041f 0x04b0"));
}

void TestWindowsResource::versionRecord_strings_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    const QList<std::pair<QString, QString>> strings = {
        {"FileVersion", programVersionText()},   {"ProductVersion", programVersionText()},
        {"ProductName", "4.444 Dorvenya Duası"}, {"FileDescription", "4.444 Dorvenya Duası"},
        {"OriginalFilename", "dorvenya.exe"},
    };
    for (const QString& source : {fromRes, fromTestExe, fromProgram})
        for (const auto& [key, value] : strings)
            QTest::addRow("%s: %s", qPrintable(source), qPrintable(key)) << source << key << value;
}

void TestWindowsResource::versionRecord_strings() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    QJsonObject version;
    versionRecord(version);
    if (QTest::currentTestFailed())
        return;

    const QJsonArray tables = version.value(QLatin1String("stringFileInfo")).toArray();
    QCOMPARE(tables.size(), 1);
    const QJsonObject table = tables.first().toObject();
    QCOMPARE(table.value(QLatin1String("key")).toString(), QStringLiteral("041F04B0"));
    const QJsonObject strings = table.value(QLatin1String("strings")).toObject();
    QVERIFY2(strings.contains(key), qPrintable(key));
    const QJsonObject entry = strings.value(key).toObject();
    QCOMPARE(entry.value(QLatin1String("type")).toInt(), 1); // text
    QCOMPARE(entry.value(QLatin1String("value")).toString(), value);
}

// The setup's own record: the project's version as it is, and as four numbers.
void TestWindowsResource::setupVersion_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("fixed part") << fromSetup << QString() << fourNumbers();
    for (const char* key : {"FileVersion", "ProductVersion"})
        QTest::newRow(key) << fromSetup << QString::fromLatin1(key)
                           << QStringLiteral(DORVENYA_VERSION);
}

void TestWindowsResource::setupVersion() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    QJsonObject version;
    versionRecord(version);
    if (QTest::currentTestFailed())
        return;
    if (key.isEmpty()) {
        QCOMPARE(version.value(QLatin1String("valueLength")).toInt(), 52);
        const QJsonObject fixed = version.value(QLatin1String("fixed")).toObject();
        QCOMPARE(versionString(number(fixed, "FileVersionMS"), number(fixed, "FileVersionLS")),
                 value);
        QCOMPARE(
            versionString(number(fixed, "ProductVersionMS"), number(fixed, "ProductVersionLS")),
            value);
        return;
    }
    const QJsonArray tables = version.value(QLatin1String("stringFileInfo")).toArray();
    QVERIFY(!tables.isEmpty());
    const QJsonObject strings =
        tables.first().toObject().value(QLatin1String("strings")).toObject();
    QVERIFY2(strings.contains(key), qPrintable(key));
    QCOMPARE(strings.value(key).toObject().value(QLatin1String("value")).toString(), value);
}

// 1 is CREATEPROCESS_MANIFEST_RESOURCE_ID: the manifest Windows applies at
// start; a second one, or one that is no well-formed XML, stops the program.
void TestWindowsResource::manifest_isTheFileByteForByte() {
    Resource manifest;
    single(rtManifest, manifest);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(manifest.data, m_manifest);
    QXmlStreamReader x(manifest.data);
    while (!x.atEnd())
        x.readNext();
    QVERIFY2(!x.hasError(), qPrintable(x.errorString()));
}

void TestWindowsResource::manifest_settings_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("ns");
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("value");
    struct Setting {
        const char* tag;
        const char* ns;
        const char* element;
        const char* attribute;
        const char* value;
    };
    const Setting settings[] = {
        {"asInvoker", "urn:schemas-microsoft-com:asm.v3", "requestedExecutionLevel", "level",
         "asInvoker"},
        {"Windows 10 and 11", "urn:schemas-microsoft-com:compatibility.v1", "supportedOS", "Id",
         "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"},
        {"per-monitor DPI", "http://schemas.microsoft.com/SMI/2005/WindowsSettings", "dpiAware", "",
         "true/pm"},
        {"per-monitor DPI v2", "http://schemas.microsoft.com/SMI/2016/WindowsSettings",
         "dpiAwareness", "", "PerMonitorV2, PerMonitor"},
    };
    for (const QString& source : {fromRes, fromTestExe, fromProgram})
        for (const Setting& s : settings)
            QTest::addRow("%s: %s", qPrintable(source), s.tag)
                << source << QString::fromLatin1(s.ns) << QString::fromLatin1(s.element)
                << QString::fromLatin1(s.attribute) << QString::fromLatin1(s.value);
}

void TestWindowsResource::manifest_settings() {
    QFETCH(QString, ns);
    QFETCH(QString, element);
    QFETCH(QString, attribute);
    QFETCH(QString, value);
    Resource manifest;
    single(rtManifest, manifest);
    if (QTest::currentTestFailed())
        return;
    const QStringList values = xmlValues(manifest.data, ns, element, attribute);
    QVERIFY2(values.contains(value),
             qPrintable(element + QStringLiteral(": ") +
                        (values.isEmpty() ? QStringLiteral("none in ") + ns : values.join(u'|'))));
}

QTEST_GUILESS_MAIN(TestWindowsResource)
#include "tst_windowsresource.moc"
