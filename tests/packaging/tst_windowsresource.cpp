// The Windows resource script, compiled with Debian's MinGW windres, read back
// from the .res file and from the .rsrc section of two programs: a trivial one
// linked here with that .res, and dorvenya.exe when the Windows build made it.
// The icon, byte for byte the program's ICO, and the version record with its
// Turkish strings intact, and the application manifest as Windows reads it.

#include "run.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVersionNumber>
#include <QXmlStreamReader>
#include <QtEndian>

#include <optional>

namespace {

constexpr quint16 rtIcon = 3;
constexpr quint16 rtGroupIcon = 14;
constexpr quint16 rtVersion = 16;
constexpr quint16 rtManifest = 24;

struct Resource {
    quint16 type = 0; // numeric types only; the script uses no named ones
    QString name;     // "#id" for numeric names
    quint16 language = 0;
    QByteArray data;
    quint64 entryAt = 0; // file offset of its PE data entry; 0 in a .res
};

quint16 u16(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<quint16>(b.constData() + at);
}
quint32 u32(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<quint32>(b.constData() + at);
}
qsizetype align4(qsizetype n) {
    return (n + 3) & ~qsizetype(3);
}

// A resource type or name: 0xFFFF and a number, or a NUL-ended UTF-16 string.
QString readId(const QByteArray& b, qsizetype& at) {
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
std::optional<QList<Resource>> parseRes(const QByteArray& b) {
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

// A PE file refused: what was wrong, and where.
struct Malformed {
    QString what;
};

// Reads that never leave the bytes they were given; `what` names the field
// and `region` the bytes, for the error.
class Checked {
  public:
    Checked(const QByteArray& b, const char* region) : m_b(b), m_region(region) {}

    void need(quint64 at, quint64 n, const char* what) const {
        const quint64 size = quint64(m_b.size());
        if (at > size || n > size - at)
            throw Malformed{
                QStringLiteral("%1 (%2 bytes at 0x%3) lies past the end of the %4-byte %5")
                    .arg(QLatin1String(what))
                    .arg(n)
                    .arg(at, 0, 16)
                    .arg(size)
                    .arg(QLatin1String(m_region))};
    }
    quint16 read16(quint64 at, const char* what) const {
        need(at, 2, what);
        return u16(m_b, qsizetype(at));
    }
    quint32 read32(quint64 at, const char* what) const {
        need(at, 4, what);
        return u32(m_b, qsizetype(at));
    }
    QByteArray bytes(quint64 at, quint64 n, const char* what) const {
        need(at, n, what);
        return m_b.mid(qsizetype(at), qsizetype(n));
    }

  private:
    const QByteArray& m_b;
    const char* m_region;
};

// Where the reader found the headers, as file offsets, so that a test can
// damage exactly one of them in a copy.
struct PeLayout {
    quint64 peHeader = 0;
    quint64 resourceDirectoryEntry = 0; // RVA and size, in the optional header
    quint64 sectionTable = 0;
    quint64 resourceSection = 0; // its section header
    quint64 resourceRoot = 0;    // the root directory
};

struct PeRead {
    QString error; // empty when the file read
    QList<Resource> resources;
    PeLayout layout;
};

// DOS header, PE header, section table, then the resource directory tree of
// the .rsrc section: type, name, language, data entry. Data RVAs become file
// offsets through the section table.
class PeReader {
  public:
    explicit PeReader(const QByteArray& file) : m_f(file, "file") {}

    PeRead read() {
        PeRead r;
        try {
            readHeaders(r.layout);
            readTree(r.resources);
        } catch (const Malformed& m) {
            r.error = m.what;
            r.resources.clear();
        }
        return r;
    }

  private:
    struct Section {
        QByteArray name;
        quint32 address = 0;
        quint32 rawSize = 0;
        quint32 rawAt = 0;
        quint64 headerAt = 0;
    };

    struct Entry {
        bool named = false;
        quint32 id = 0; // the number, or the name's offset in the tree
        bool directory = false;
        quint32 target = 0; // offset in the tree
    };

    // A crafted tree can make every entry point at the same big directory;
    // this many entries is far beyond any real program.
    static constexpr int maxEntries = 65536;

    void readHeaders(PeLayout& layout) {
        m_f.need(0, 64, "DOS header");
        if (m_f.read16(0, "MZ signature") != 0x5A4D)
            throw Malformed{QStringLiteral("no MZ signature")};
        const quint64 pe = m_f.read32(0x3C, "e_lfanew");
        if (m_f.read32(pe, "PE header at e_lfanew") != 0x4550)
            throw Malformed{QStringLiteral("no PE signature at e_lfanew 0x%1").arg(pe, 0, 16)};
        layout.peHeader = pe;

        const quint16 sectionCount = m_f.read16(pe + 6, "NumberOfSections");
        const quint64 optional = pe + 24;
        const quint16 optionalSize = m_f.read16(pe + 20, "SizeOfOptionalHeader");
        m_f.need(optional, optionalSize, "optional header");
        // PE32 and PE32+ differ only in where the data directories begin.
        quint64 directories = 0;
        switch (m_f.read16(optional, "optional header magic")) {
        case 0x10B:
            directories = optional + 96;
            break;
        case 0x20B:
            directories = optional + 112;
            break;
        default:
            throw Malformed{QStringLiteral("unknown optional header magic")};
        }
        const quint32 directoryCount = m_f.read32(directories - 4, "NumberOfRvaAndSizes");
        const quint64 resourceEntry = directories + 2 * 8; // IMAGE_DIRECTORY_ENTRY_RESOURCE
        if (directoryCount < 3 || resourceEntry + 8 > optional + optionalSize)
            throw Malformed{QStringLiteral("the optional header has no resource directory entry")};
        layout.resourceDirectoryEntry = resourceEntry;
        const quint32 rootRva = m_f.read32(resourceEntry, "resource directory RVA");
        if (rootRva == 0)
            throw Malformed{QStringLiteral("no resources")};

        layout.sectionTable = optional + optionalSize;
        m_f.need(layout.sectionTable, quint64(sectionCount) * 40, "section table");
        for (quint16 i = 0; i < sectionCount; ++i) {
            const quint64 at = layout.sectionTable + quint64(i) * 40;
            Section s;
            s.name = m_f.bytes(at, 8, "section name");
            s.name.truncate(s.name.indexOf('\0') < 0 ? 8 : s.name.indexOf('\0'));
            s.address = m_f.read32(at + 12, "section VirtualAddress");
            s.rawSize = m_f.read32(at + 16, "section SizeOfRawData");
            s.rawAt = m_f.read32(at + 20, "section PointerToRawData");
            s.headerAt = at;
            m_sections.append(s);
        }

        const Section& rsrc = sectionOf(rootRva, 16, "resource directory");
        if (rsrc.name != ".rsrc")
            throw Malformed{
                QStringLiteral("the resource directory lies in section \"%1\", not .rsrc")
                    .arg(QString::fromLatin1(rsrc.name))};
        layout.resourceSection = rsrc.headerAt;
        // Tree offsets count from the root and stay inside the section.
        const quint64 root = rsrc.rawAt + quint64(rootRva - rsrc.address);
        m_tree = m_f.bytes(root, rsrc.rawSize - (rootRva - rsrc.address), "section .rsrc");
        m_treeAt = root;
        layout.resourceRoot = root;
    }

    // The section whose file data holds the `size` bytes at `rva`.
    const Section& sectionOf(quint32 rva, quint32 size, const char* what) const {
        for (const Section& s : m_sections)
            if (rva >= s.address && quint64(rva - s.address) + size <= s.rawSize)
                return s;
        throw Malformed{QStringLiteral("%1 (%2 bytes at RVA 0x%3) lies in no section's file data")
                            .arg(QLatin1String(what))
                            .arg(size)
                            .arg(rva, 0, 16)};
    }

    QList<Entry> directory(quint32 at, const char* level) {
        m_t.need(at, 16, level);
        const int count = m_t.read16(at + 12, level) + m_t.read16(at + 14, level);
        m_entries += count;
        if (m_entries > maxEntries)
            throw Malformed{
                QStringLiteral("more than %1 resource directory entries").arg(maxEntries)};
        QList<Entry> entries;
        for (int i = 0; i < count; ++i) {
            const quint64 e = at + 16 + quint64(i) * 8;
            const quint32 name = m_t.read32(e, level);
            const quint32 target = m_t.read32(e + 4, level);
            entries.append({bool(name & 0x80000000u), name & 0x7FFFFFFFu,
                            bool(target & 0x80000000u), target & 0x7FFFFFFFu});
        }
        return entries;
    }

    // "#id", or a counted UTF-16 name.
    QString idOf(const Entry& e) const {
        if (!e.named)
            return QStringLiteral("#%1").arg(e.id);
        const quint16 length = m_t.read16(e.id, "resource name length");
        const QByteArray utf16 = m_t.bytes(e.id + 2ull, quint64(length) * 2, "resource name");
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(utf16.constData()), length);
    }

    void readTree(QList<Resource>& out) {
        for (const Entry& type : directory(0, "resource type directory")) {
            if (!type.directory)
                throw Malformed{QStringLiteral("resource type %1 is no directory").arg(idOf(type))};
            for (const Entry& name : directory(type.target, "resource name directory")) {
                if (!name.directory)
                    throw Malformed{QStringLiteral("resource %1 is no directory").arg(idOf(name))};
                for (const Entry& language :
                     directory(name.target, "resource language directory")) {
                    if (language.directory || language.named)
                        throw Malformed{
                            QStringLiteral("resource %1 has no data entry").arg(idOf(name))};
                    const quint32 rva = m_t.read32(language.target, "resource data entry");
                    const quint32 size = m_t.read32(language.target + 4ull, "resource data entry");
                    const Section& s = sectionOf(rva, size, "resource data");
                    Resource r;
                    r.type = type.named ? 0 : quint16(type.id);
                    r.name = idOf(name);
                    r.language = quint16(language.id);
                    r.data = m_f.bytes(s.rawAt + quint64(rva - s.address), size, "resource data");
                    r.entryAt = m_treeAt + language.target;
                    out.append(r);
                }
            }
        }
    }

    Checked m_f;
    QList<Section> m_sections;
    QByteArray m_tree;
    const Checked m_t{m_tree, "resource section"}; // offsets count from the root
    quint64 m_treeAt = 0;
    int m_entries = 0;
};

// One node of a VS_VERSIONINFO tree: length, value length, type (1 = text),
// key, value, children; each part padded to four bytes.
struct VersionNode {
    QString key;
    QByteArray value;
    bool text = false;
    QList<VersionNode> children;
};

std::optional<VersionNode> parseVersionNode(const QByteArray& b, qsizetype start) {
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

QString textValue(const QByteArray& utf16) {
    QString s =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(utf16.constData()), utf16.size() / 2);
    while (s.endsWith(QChar(0)))
        s.chop(1);
    return s;
}

const VersionNode* child(const VersionNode& node, const QString& key) {
    for (const VersionNode& c : node.children)
        if (c.key == key)
            return &c;
    return nullptr;
}

QList<Resource> ofType(const QList<Resource>& list, quint16 type) {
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

void put16(QByteArray& b, quint64 at, quint16 v) {
    qToLittleEndian(v, b.data() + at);
}
void put32(QByteArray& b, quint64 at, quint32 v) {
    qToLittleEndian(v, b.data() + at);
}

// One fault written into a copy of a PE that read, and a phrase the reader's
// refusal must hold: the check that caught it, not just any.
struct Damage {
    const char* tag;
    const char* refusal; // null: the copy is left intact and must read
    void (*apply)(QByteArray& file, const PeLayout& at, quint64 dataEntry);
};

const Damage damages[] = {
    {"intact", nullptr, [](QByteArray&, const PeLayout&, quint64) {}},
    {"truncated in the DOS header", "DOS header",
     [](QByteArray& f, const PeLayout&, quint64) { f.truncate(0x30); }},
    {"no MZ", "no MZ signature", [](QByteArray& f, const PeLayout&, quint64) { f[0] = 'X'; }},
    {"e_lfanew past the end", "PE header at e_lfanew",
     [](QByteArray& f, const PeLayout&, quint64) { put32(f, 0x3C, quint32(f.size() - 2)); }},
    {"e_lfanew wrapping round", "PE header at e_lfanew",
     [](QByteArray& f, const PeLayout&, quint64) { put32(f, 0x3C, 0xFFFFFFFE); }},
    {"e_lfanew at no PE header", "no PE signature",
     [](QByteArray& f, const PeLayout&, quint64) { put32(f, 0x3C, 0x40); }},
    {"section table past the end", "section table",
     [](QByteArray& f, const PeLayout& at, quint64) { put16(f, at.peHeader + 6, 0xFFFF); }},
    {"truncated in the resource tree", "section .rsrc",
     [](QByteArray& f, const PeLayout& at, quint64) {
         f.truncate(qsizetype(at.resourceRoot + 8));
     }},
    {"resource directory in no section", "lies in no section",
     [](QByteArray& f, const PeLayout& at, quint64) {
         put32(f, at.resourceDirectoryEntry, 0x7FFFF000);
     }},
    {".rsrc file offset past the end", "section .rsrc",
     [](QByteArray& f, const PeLayout& at, quint64) {
         put32(f, at.resourceSection + 20, quint32(f.size()));
     }},
    {"type directory count past the end", "resource type directory",
     [](QByteArray& f, const PeLayout& at, quint64) { put16(f, at.resourceRoot + 14, 0xFFFF); }},
    {"name directory past the end", "resource name directory",
     [](QByteArray& f, const PeLayout& at, quint64) {
         put32(f, at.resourceRoot + 20, 0xFFFFFFF0);
     }},
    {"type entry pointing back at the root", "no data entry",
     [](QByteArray& f, const PeLayout& at, quint64) {
         put32(f, at.resourceRoot + 20, 0x80000000);
     }},
    {"data RVA past the end", "resource data",
     [](QByteArray& f, const PeLayout&, quint64 entry) { put32(f, entry, 0x7FFFFF00); }},
    {"data size past the end", "resource data",
     [](QByteArray& f, const PeLayout&, quint64 entry) { put32(f, entry + 4, 0x7FFFFFFF); }},
};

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
    QByteArray file;
    QList<Resource> resources;
    PeLayout layout;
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
    void peReader_refusesDamage_data();
    void peReader_refusesDamage();

  private:
    void buildFromScript();
    void readFile(const QString& source, const QString& path);
    static void sourceRows();
    void single(quint16 type, Resource& out);
    void versionRecord(VersionNode& out);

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
    if (QFileInfo::exists(program))
        readFile(fromProgram, program);
    else
        m_sources[fromProgram].skip =
            program + QStringLiteral(" is missing: build it with tools/build-windows.sh");
    const QString setup = QStringLiteral(DORVENYA_WINDOWS_SETUP);
    if (QFileInfo::exists(setup))
        readFile(fromSetup, setup);
    else
        m_sources[fromSetup].skip =
            setup + QStringLiteral(" is missing: build it with tools/build-windows.sh");
}

// The .res from the script, and a trivial program linked with it: a PE to
// read whether or not the full Windows build has run.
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
    readFile(fromRes, res);

    const QString gcc =
        QStandardPaths::findExecutable(QStringLiteral("x86_64-w64-mingw32-gcc-posix"));
    if (gcc.isEmpty()) {
        m_sources[fromTestExe].skip =
            QStringLiteral("x86_64-w64-mingw32-gcc-posix is missing (gcc-mingw-w64-x86-64-posix); "
                           "no test program was linked");
        return;
    }
    const QString object = m_dir.filePath(QStringLiteral("dorvenya-res.o"));
    r = run(windres,
            {QStringLiteral("-J"), QStringLiteral("res"), QStringLiteral("-O"),
             QStringLiteral("coff"), QStringLiteral("-i"), res, QStringLiteral("-o"), object});
    QVERIFY2(r.ok(), r.report());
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

void TestWindowsResource::readFile(const QString& source, const QString& path) {
    Source& s = m_sources[source];
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        s.error = path + QStringLiteral(": ") + f.errorString();
        return;
    }
    s.file = f.readAll();
    if (source == fromRes) {
        const auto parsed = parseRes(s.file);
        if (parsed)
            s.resources = *parsed;
        else
            s.error = QStringLiteral("the .res file does not parse");
        return;
    }
    PeRead pe = PeReader(s.file).read();
    s.error = pe.error;
    s.resources = pe.resources;
    s.layout = pe.layout;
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
void TestWindowsResource::single(quint16 type, Resource& out) {
    const QList<Resource> found = ofType(m_current->resources, type);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().name, QStringLiteral("#1"));
    out = found.first();
}

void TestWindowsResource::versionRecord(VersionNode& out) {
    Resource r;
    single(rtVersion, r); // 1 is VS_VERSION_INFO
    if (QTest::currentTestFailed())
        return;
    const auto root = parseVersionNode(r.data, 0);
    QVERIFY2(root, "the version record does not parse");
    QCOMPARE(root->key, QStringLiteral("VS_VERSION_INFO"));
    out = *root;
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
    VersionNode version;
    versionRecord(version);
    if (QTest::currentTestFailed())
        return;
    const QByteArray& fixed = version.value;
    QCOMPARE(fixed.size(), 52); // VS_FIXEDFILEINFO
    QCOMPARE(u32(fixed, 0), quint32(0xFEEF04BD));
    QCOMPARE(versionString(u32(fixed, 8), u32(fixed, 12)), fourNumbers());
    QCOMPARE(versionString(u32(fixed, 16), u32(fixed, 20)), fourNumbers());
    QCOMPARE(u32(fixed, 32), quint32(0x40004)); // VOS_NT_WINDOWS32
    QCOMPARE(u32(fixed, 36), quint32(1));       // VFT_APP

    const VersionNode* var = child(version, QStringLiteral("VarFileInfo"));
    QVERIFY(var);
    const VersionNode* translation = child(*var, QStringLiteral("Translation"));
    QVERIFY(translation);
    QCOMPARE(translation->value.size(), 4);
    QCOMPARE(u16(translation->value, 0), quint16(0x041F)); // Turkish
    QCOMPARE(u16(translation->value, 2), quint16(1200));   // UTF-16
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
    VersionNode version;
    versionRecord(version);
    if (QTest::currentTestFailed())
        return;

    const VersionNode* strings = child(version, QStringLiteral("StringFileInfo"));
    QVERIFY(strings);
    QCOMPARE(strings->children.size(), 1);
    const VersionNode& table = strings->children.first();
    QCOMPARE(table.key, QStringLiteral("041F04B0"));
    const VersionNode* entry = child(table, key);
    QVERIFY2(entry, qPrintable(key));
    QVERIFY(entry->text);
    QCOMPARE(textValue(entry->value), value);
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
    VersionNode version;
    versionRecord(version);
    if (QTest::currentTestFailed())
        return;
    if (key.isEmpty()) {
        QCOMPARE(version.value.size(), 52);
        QCOMPARE(versionString(u32(version.value, 8), u32(version.value, 12)), value);
        QCOMPARE(versionString(u32(version.value, 16), u32(version.value, 20)), value);
        return;
    }
    const VersionNode* strings = child(version, QStringLiteral("StringFileInfo"));
    QVERIFY(strings);
    QVERIFY(!strings->children.isEmpty());
    const VersionNode* entry = child(strings->children.first(), key);
    QVERIFY2(entry, qPrintable(key));
    QCOMPARE(textValue(entry->value), value);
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

void TestWindowsResource::peReader_refusesDamage_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("damage");
    for (const QString& source : {fromTestExe, fromProgram})
        for (int i = 0; i < int(std::size(damages)); ++i)
            QTest::addRow("%s: %s", qPrintable(source), damages[i].tag) << source << i;
}

// Refused with a message naming the fault, never a crash or a read outside
// the file.
void TestWindowsResource::peReader_refusesDamage() {
    QFETCH(int, damage);
    const Damage& d = damages[damage];
    QVERIFY(!m_current->resources.isEmpty());
    QByteArray copy = m_current->file;
    d.apply(copy, m_current->layout, m_current->resources.first().entryAt);
    const PeRead read = PeReader(copy).read();
    if (!d.refusal) {
        QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
        QCOMPARE(read.resources.size(), m_current->resources.size());
        return;
    }
    QVERIFY2(read.error.contains(QLatin1String(d.refusal)),
             qPrintable(QStringLiteral("refusal \"%1\", expected one naming \"%2\"")
                            .arg(read.error, QLatin1String(d.refusal))));
    QVERIFY(read.resources.isEmpty());
}

QTEST_GUILESS_MAIN(TestWindowsResource)
#include "tst_windowsresource.moc"
