// The Windows resource script, compiled with Debian's MinGW windres and read
// back from the .res file: the icon, byte for byte the program's ICO, and the
// version record with its Turkish strings intact.

#include "run.h"

#include <QFile>
#include <QMap>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <optional>

namespace {

constexpr quint16 rtIcon = 3;
constexpr quint16 rtGroupIcon = 14;
constexpr quint16 rtVersion = 16;

struct Resource {
    quint16 type = 0; // numeric types only; the script uses no named ones
    QString name;     // "#id" for numeric names
    quint16 language = 0;
    QByteArray data;
};

quint16 u16(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint16>(b.constData() + at); }
quint32 u32(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint32>(b.constData() + at); }
qsizetype align4(qsizetype n) { return (n + 3) & ~qsizetype(3); }

// A resource type or name: 0xFFFF and a number, or a NUL-ended UTF-16 string.
QString readId(const QByteArray& b, qsizetype& at)
{
    if (u16(b, at) == 0xFFFF) {
        const quint16 id = u16(b, at + 2);
        at += 4;
        return QStringLiteral("#%1").arg(id);
    }
    QString s;
    while (at + 2 <= b.size() && u16(b, at) != 0) {
        s.append(QChar(u16(b, at)));
        at += 2;
    }
    at += 2;
    return s;
}

// The 32-bit .res format: a header per resource, then its data, each padded
// to four bytes. The first entry is the empty marker of a 32-bit file.
std::optional<QList<Resource>> parseRes(const QByteArray& b)
{
    QList<Resource> list;
    qsizetype at = 0;
    while (at + 32 <= b.size()) {
        const quint32 dataSize = u32(b, at);
        const quint32 headerSize = u32(b, at + 4);
        if (headerSize < 32 || at + headerSize + dataSize > quint64(b.size()))
            return std::nullopt;
        qsizetype p = at + 8;
        const QString type = readId(b, p);
        const QString name = readId(b, p);
        p = align4(p);
        Resource r;
        r.type = type.startsWith(u'#') ? quint16(type.mid(1).toUInt()) : 0;
        r.name = name;
        r.language = u16(b, p + 6);
        r.data = b.mid(at + headerSize, dataSize);
        if (dataSize != 0 || r.type != 0)
            list.append(r);
        at = align4(at + headerSize + dataSize);
    }
    if (at != b.size())
        return std::nullopt;
    return list;
}

// One node of a VS_VERSIONINFO tree: length, value length, type (1 = text),
// key, value, children; each part padded to four bytes.
struct VersionNode {
    QString key;
    QByteArray value;
    bool text = false;
    QList<VersionNode> children;
};

std::optional<VersionNode> parseVersionNode(const QByteArray& b, qsizetype start)
{
    if (start + 6 > b.size())
        return std::nullopt;
    const quint16 length = u16(b, start);
    const quint16 valueLength = u16(b, start + 2);
    const quint16 type = u16(b, start + 4);
    const qsizetype end = start + length;
    if (length < 6 || end > b.size())
        return std::nullopt;
    VersionNode node;
    node.text = type == 1;
    qsizetype p = start + 6;
    while (p + 2 <= end && u16(b, p) != 0) {
        node.key.append(QChar(u16(b, p)));
        p += 2;
    }
    p = align4(p + 2);
    // Text values count UTF-16 units, binary ones bytes.
    const qsizetype valueBytes = node.text ? qsizetype(valueLength) * 2 : valueLength;
    if (p + valueBytes > end)
        return std::nullopt;
    node.value = b.mid(p, valueBytes);
    p = align4(p + valueBytes);
    while (p < end) {
        auto child = parseVersionNode(b, p);
        if (!child)
            return std::nullopt;
        p = align4(p + u16(b, p));
        node.children.append(*child);
    }
    return node;
}

QString textValue(const QByteArray& utf16)
{
    QString s = QString::fromUtf16(reinterpret_cast<const char16_t*>(utf16.constData()), utf16.size() / 2);
    while (s.endsWith(QChar(0)))
        s.chop(1);
    return s;
}

const VersionNode* child(const VersionNode& node, const QString& key)
{
    for (const VersionNode& c : node.children)
        if (c.key == key)
            return &c;
    return nullptr;
}

QString versionString(quint32 ms, quint32 ls)
{
    return QStringLiteral("%1.%2.%3.%4").arg(ms >> 16).arg(ms & 0xFFFF).arg(ls >> 16).arg(ls & 0xFFFF);
}

} // namespace

class TestWindowsResource : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void icon_isTheProgramIconByteForByte();
    void versionRecord_fixedPart();
    void versionRecord_strings_data();
    void versionRecord_strings();

private:
    QList<Resource> m_resources;
    QByteArray m_ico;
    VersionNode m_version;
};

void TestWindowsResource::initTestCase()
{
    const QString windres = QStandardPaths::findExecutable(QStringLiteral("x86_64-w64-mingw32-windres"));
    if (windres.isEmpty())
        QSKIP("x86_64-w64-mingw32-windres is missing (binutils-mingw-w64-x86-64); "
              "the resource script was not compiled");
    // Debian ships no MinGW compiler with the binutils: the host preprocessor
    // serves, which is why the script includes no Windows header.
    const QString cpp = QStandardPaths::findExecutable(QStringLiteral("cpp"));
    QVERIFY2(!cpp.isEmpty(), "no C preprocessor (cpp) for windres");

    // Run from elsewhere: the icon's relative path must resolve against the
    // script's own folder, as the Windows build will do.
    QTemporaryDir out;
    QVERIFY(out.isValid());
    const QString res = out.filePath(QStringLiteral("dorvenya.res"));
    const QString rc = QStringLiteral(DORVENYA_SOURCE_DIR "/packaging/windows/dorvenya.rc");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QProcess p;
    p.setWorkingDirectory(out.path());
    p.start(windres, {QStringLiteral("--preprocessor=") + cpp, QStringLiteral("-O"),
                      QStringLiteral("res"), rc, QStringLiteral("-o"), res});
    QVERIFY(p.waitForFinished(60000));
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
             p.readAllStandardError().constData());

    QFile f(res);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const auto parsed = parseRes(f.readAll());
    QVERIFY2(parsed, "the .res file does not parse");
    m_resources = *parsed;

    QList<Resource> versions;
    for (const Resource& r : m_resources)
        if (r.type == rtVersion)
            versions.append(r);
    QCOMPARE(versions.size(), 1);
    QCOMPARE(versions.first().name, QStringLiteral("#1")); // VS_VERSION_INFO
    const auto root = parseVersionNode(versions.first().data, 0);
    QVERIFY2(root, "the version record does not parse");
    m_version = *root;
    QCOMPARE(m_version.key, QStringLiteral("VS_VERSION_INFO"));

    QFile ico(QStringLiteral(DORVENYA_SOURCE_DIR "/assets/icon.ico"));
    QVERIFY(ico.open(QIODevice::ReadOnly));
    m_ico = ico.readAll();
    QVERIFY(m_ico.size() >= 6);
}

void TestWindowsResource::icon_isTheProgramIconByteForByte()
{
    QMap<QString, QByteArray> icons;
    QList<Resource> groups;
    for (const Resource& r : m_resources) {
        if (r.type == rtIcon)
            icons.insert(r.name, r.data);
        else if (r.type == rtGroupIcon)
            groups.append(r);
    }
    QCOMPARE(groups.size(), 1);
    QCOMPARE(groups.first().name, QStringLiteral("#1"));

    // ICO directory entries are 16 bytes; group entries 14, naming an RT_ICON
    // resource instead of a file offset. Same frames, same order, same bytes.
    const QByteArray& g = groups.first().data;
    const quint16 count = u16(m_ico, 4);
    QCOMPARE(u16(g, 2), quint16(1));
    QCOMPARE(u16(g, 4), count);
    QCOMPARE(g.size(), 6 + 14 * count);
    QCOMPARE(icons.size(), int(count));
    for (int i = 0; i < count; ++i) {
        const qsizetype fe = 6 + 16 * i;
        const qsizetype ge = 6 + 14 * i;
        QCOMPARE(g.mid(ge, 12), m_ico.mid(fe, 12)); // size, colours, planes, bits, byte count
        const QString id = QStringLiteral("#%1").arg(u16(g, ge + 12));
        QVERIFY2(icons.contains(id), qPrintable(id));
        QCOMPARE(icons.value(id), m_ico.mid(u32(m_ico, fe + 12), u32(m_ico, fe + 8)));
    }
}

void TestWindowsResource::versionRecord_fixedPart()
{
    const QByteArray& fixed = m_version.value;
    QCOMPARE(fixed.size(), 52); // VS_FIXEDFILEINFO
    QCOMPARE(u32(fixed, 0), quint32(0xFEEF04BD));
    QCOMPARE(versionString(u32(fixed, 8), u32(fixed, 12)), QStringLiteral("1.0.0.0"));
    QCOMPARE(versionString(u32(fixed, 16), u32(fixed, 20)), QStringLiteral("1.0.0.0"));
    QCOMPARE(u32(fixed, 32), quint32(0x40004)); // VOS_NT_WINDOWS32
    QCOMPARE(u32(fixed, 36), quint32(1));       // VFT_APP

    const VersionNode* var = child(m_version, QStringLiteral("VarFileInfo"));
    QVERIFY(var);
    const VersionNode* translation = child(*var, QStringLiteral("Translation"));
    QVERIFY(translation);
    QCOMPARE(translation->value.size(), 4);
    QCOMPARE(u16(translation->value, 0), quint16(0x041F)); // Turkish
    QCOMPARE(u16(translation->value, 2), quint16(1200));   // UTF-16
}

void TestWindowsResource::versionRecord_strings_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("FileVersion") << "FileVersion" << "1.00";
    QTest::newRow("ProductVersion") << "ProductVersion" << "1.00";
    QTest::newRow("ProductName") << "ProductName" << "4.444 Dorvenya Duası";
    QTest::newRow("FileDescription") << "FileDescription" << "4.444 Dorvenya Duası";
    QTest::newRow("OriginalFilename") << "OriginalFilename" << "dorvenya.exe";
}

void TestWindowsResource::versionRecord_strings()
{
    QFETCH(QString, key);
    QFETCH(QString, value);

    const VersionNode* strings = child(m_version, QStringLiteral("StringFileInfo"));
    QVERIFY(strings);
    QCOMPARE(strings->children.size(), 1);
    const VersionNode& table = strings->children.first();
    QCOMPARE(table.key, QStringLiteral("041F04B0"));
    const VersionNode* entry = child(table, key);
    QVERIFY2(entry, qPrintable(key));
    QVERIFY(entry->text);
    QCOMPARE(textValue(entry->value), value);
}

QTEST_GUILESS_MAIN(TestWindowsResource)
#include "tst_windowsresource.moc"
