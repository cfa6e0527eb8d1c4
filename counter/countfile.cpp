/*
 * Reads the count file's first field and builds the shared pieces that the per-system save code
 * uses: thrown errors, the Turkish names of a file's marks, the CR LF line and the random
 * temporary names. readCount pulls code units through Units, which detects a byte order mark and
 * refills a 4096-byte buffer, into FieldText, which decodes the field once at its end. create and
 * inPlaceNotice drive a Rewrite through open() and then either commit or let the destructor
 * discard it. A Rewrite must be opened before writeLineAndCommit, since the commit uses the
 * temporary that open() prepared.
 */
#include "countfile.h"
#include "countfile_p.h"

#include "conversion.h"
#include "runtimeerror.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>

using runtime::ErrorNumber;
using runtime::makeError;
using runtime::RuntimeError;
using runtime::RuntimeErrorException;

namespace counter::countfile {

namespace detail {

// Declared noreturn, so callers may treat each branch that calls it as ending there; the path is
// shown with the system's separators.
void fail(ErrorNumber number, const QString& shownPath, const QString& reason) {
    throw RuntimeErrorException(makeError(number, QDir::toNativeSeparators(shownPath), reason));
}

void fail(ErrorNumber number, const std::filesystem::path& path, const QString& reason) {
    fail(number, displayPath(path), reason);
}

// For example, a bare "count.txt" has an empty parent_path and is reported as the folder ".". The
// error while creating blames the folder, so the trailing fail is reached only when not creating.
void failSaving(ErrorNumber number, const std::filesystem::path& path, bool creating,
                const QString& reason) {
    if (creating) {
        const std::filesystem::path folder = path.parent_path();
        fail(ErrorNumber::CountFileNotCreated,
             folder.empty() ? QStringLiteral(".") : displayPath(folder), reason);
    }
    fail(number, path, reason);
}

// Only Missing and File come back; every other entry throws, so callers need handle just those
// two.
Entry replaceableEntry(const std::filesystem::path& path) {
    const Entry entry = inspect(path);
    if (entry == Entry::NoFile)
        fail(ErrorNumber::CountFileNotRegular, path);
    if (entry == Entry::HiddenFile)
        throw RuntimeErrorException(markedError(ErrorNumber::CountFileHidden, path));
    if (entry == Entry::ReadOnlyFile)
        throw RuntimeErrorException(markedError(ErrorNumber::CountFileReadOnly, path));
    return entry;
}

// All three marks give "salt okunur, gizli ve sistem dosyası", two give "X ve Y", one gives itself
// alone, none gives an empty string.
QString marksText(const Marks& marks) {
    QStringList names;
    if (marks.readOnly)
        names << QStringLiteral("salt okunur");
    if (marks.hidden)
        names << QStringLiteral("gizli");
    if (marks.system)
        names << QStringLiteral("sistem dosyası");
    if (names.size() < 2)
        return names.join(QString());
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" ve ") +
           names.last();
}

// "12" becomes the bytes "12\r\n"; text that is not ASCII is stored as UTF-8.
QByteArray lineFor(const QString& text) {
    return text.toUtf8() + QByteArrayLiteral("\r\n");
}

namespace {

const QByteArray marker = QByteArrayLiteral(".~dorvenya-save-");
constexpr qsizetype randomLength = 12; // 36^12: about 62 bits
const char randomCharacters[] = "0123456789abcdefghijklmnopqrstuvwxyz";

} // namespace

// For fileName "count.txt" the name starts ".count.txt" plus marker, then twelve characters.
// bounded(36) yields 0 to 35, so the array's terminating null is never picked.
QByteArray temporaryName(const QByteArray& fileName) {
    QByteArray name = '.' + fileName + marker;
    for (qsizetype i = 0; i < randomLength; ++i)
        name += randomCharacters[QRandomGenerator::global()->bounded(36)];
    return name;
}

bool isTemporaryName(const QByteArray& entryName, const QByteArray& fileName) {
    const QByteArray prefix = '.' + fileName + marker;
    // Checking the exact length first means mid() leaves exactly randomLength characters. A name
    // with capitals or extra characters is refused.
    if (entryName.size() != prefix.size() + randomLength || !entryName.startsWith(prefix))
        return false;
    const QByteArray random = entryName.mid(prefix.size());
    return std::all_of(random.begin(), random.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); });
}

} // namespace detail

using detail::fail;

// CreateNew makes open() throw if anything already stands at the path. If the write throws, the
// Rewrite destructor discards the temporary.
void create(const std::filesystem::path& path) {
    Rewrite rewrite(path, Rewrite::Mode::CreateNew);
    rewrite.open();
    rewrite.writeLineAndCommit(runtime::integerToText(0));
}

RuntimeError markedError(ErrorNumber number, const std::filesystem::path& path) {
    const detail::Marks marks = detail::marksOf(path);
    const QString shown = QDir::toNativeSeparators(displayPath(path));
    return makeError(number, shown, detail::marksText(marks), detail::unmarkAdvice(marks, shown));
}

// The probe is opened only to learn whether saves would be in place. It is never committed, so its
// destructor discards whatever open() prepared.
QString inPlaceNotice(const std::filesystem::path& path) {
    QString reason;
    QString folder;
    try {
        Rewrite probe(path);
        probe.open();
        reason = probe.inPlaceReason();
        folder = probe.inPlaceFolder();
    } catch (const RuntimeErrorException&) {
        return QString(); // no save at all: the press says why
    }
    // An empty folder means open() found a place for a new file, so no notice is needed.
    if (folder.isEmpty())
        return QString();
    return QStringLiteral(
               "Sayaç dosyasının klasörüne yeni dosya yazılamıyor (%1). Bu yüzden sayı bu klasörde "
               "güvenli yolla, önce yeni bir dosyaya yazılıp eskisinin yerine konarak "
               "kaydedilemiyor: her basışta sayaç dosyasının kendisinin üzerine yazılacak. Program "
               "sayıyor ve her sayıyı kaydediyor; klasöre yazma izni verilirse güvenli kayıt "
               "yeniden "
               "yapılır.\n\nKlasör: %2")
        .arg(reason.isEmpty() ? QStringLiteral("bilinmeyen neden") : reason, folder);
}

namespace {

bool isDigit(int unit) {
    return unit >= '0' && unit <= '9';
}

// The characters of a count file, one code unit at a time: bytes where it is
// UTF-8 (whose multi-byte sequences hold no ASCII byte), 16-bit units where a
// byte order mark says UTF-16.
class Units {
  public:
    Units(QIODevice& device, const QString& pathForErrors)
        : m_device(device), m_path(pathForErrors) {
        // peek does not consume bytes, so without a byte order mark the first byte is still read
        // as UTF-8 data. A UTF-8 mark is skipped and the reading stays UTF-8.
        const QByteArray start = device.peek(3);
        if (start.startsWith(QByteArrayLiteral("\xEF\xBB\xBF"))) {
            device.skip(3);
        } else if (start.startsWith(QByteArrayLiteral("\xFF\xFE"))) {
            m_encoding = Encoding::Utf16LE;
            device.skip(2);
        } else if (start.startsWith(QByteArrayLiteral("\xFE\xFF"))) {
            m_encoding = Encoding::Utf16BE;
            device.skip(2);
        }
    }

    bool utf16() const { return m_encoding != Encoding::Utf8; }

    // The next unit, or -1 at the end of the file (and at an odd last byte of UTF-16).
    int next() {
        // In UTF-16 two bytes make one unit: little-endian 0x31 0x00 gives 0x0031, the digit one.
        // Surrogate pairs come out as two separate units.
        const int first = nextByte();
        if (first < 0 || !utf16())
            return first;
        const int second = nextByte();
        if (second < 0)
            return -1;
        return m_encoding == Encoding::Utf16LE ? (second << 8 | first) : (first << 8 | second);
    }

  private:
    enum class Encoding { Utf8, Utf16LE, Utf16BE };

    int nextByte() {
        // The buffer is refilled only when used up. A failed read throws; a zero-byte read returns
        // -1, and each later call tries the device again.
        if (m_pos == m_size) {
            m_size = m_device.read(m_chunk, sizeof m_chunk);
            if (m_size < 0)
                fail(ErrorNumber::CountFileNotReadable, m_path, m_device.errorString());
            m_pos = 0;
            if (m_size == 0)
                return -1;
        }
        return static_cast<unsigned char>(m_chunk[m_pos++]);
    }

    QIODevice& m_device;
    const QString m_path;
    Encoding m_encoding = Encoding::Utf8;
    char m_chunk[4096];
    qint64 m_size = 0;
    qint64 m_pos = 0;
};

// What a field of units says as text.
class FieldText {
  public:
    // UTF-8 bytes are kept raw and decoded once in text(), so multi-byte sequences stay whole.
    // size() counts bytes or 16-bit units, so the field limit is in those units.
    explicit FieldText(bool utf16) : m_utf16(utf16) {}
    void append(int unit) {
        if (m_utf16)
            m_wide.append(QChar(char16_t(unit)));
        else
            m_bytes.append(char(unit));
    }
    qsizetype size() const { return m_utf16 ? m_wide.size() : m_bytes.size(); }
    QString text() const { return m_utf16 ? m_wide : QString::fromUtf8(m_bytes); }

  private:
    bool m_utf16;
    QByteArray m_bytes;
    QString m_wide;
};

} // namespace

FirstField readCount(const std::filesystem::path& path) {
    QFile file;
    QString reason;
    detail::ReadRefusal refusal = detail::ReadRefusal::Other;
    // Only InUse and NoPermission get errors of their own, without the system's reason; any other
    // refusal carries that reason.
    if (!detail::openForReading(file, path, reason, &refusal)) {
        if (refusal == detail::ReadRefusal::InUse)
            fail(ErrorNumber::CountFileUnreadInUse, path);
        if (refusal == detail::ReadRefusal::NoPermission)
            fail(ErrorNumber::CountFileUnreadNoPermission, path);
        fail(ErrorNumber::CountFileNotReadable, path, reason);
    }
    return readCount(file, displayPath(path));
}

// For "  42,x", blanks are skipped and the field is "42"; the comma is followed by a non-digit, so
// the result is "42". For "2,5" it throws quoting "2,5".
FirstField readCount(QIODevice& device, const QString& pathForErrors) {
    Units units(device, pathForErrors);
    int unit = units.next();
    while (unit == ' ' || unit == '\t')
        unit = units.next();
    if (unit < 0)
        fail(ErrorNumber::CountFileEmpty, pathForErrors);

    FieldText field(units.utf16());
    while (unit >= 0 && unit != ',' && unit != '\r' && unit != '\n') {
        // The check comes before append, so a field of exactly maxFieldBytes passes; only one more
        // unit throws.
        if (field.size() >= maxFieldBytes)
            fail(ErrorNumber::CountFileFieldTooLong, pathForErrors, QString::number(maxFieldBytes));
        field.append(unit);
        unit = units.next();
    }
    if (unit == ',') {
        unit = units.next();
        if (isDigit(unit)) {
            // What the line holds from there, for the message to quote.
            FieldText held(units.utf16());
            held.append(',');
            // At most 64 units after the comma are quoted, so a long line cannot swell the
            // message.
            for (int n = 0; n < 64 && unit >= 0 && unit != '\r' && unit != '\n';
                 ++n, unit = units.next())
                held.append(unit);
            fail(ErrorNumber::CountFileUnreadNotPlainDigits, pathForErrors,
                 field.text() + held.text());
        }
    }

    FirstField result{field.text(), false};
    // The field uses QChar::isDigit, which accepts any Unicode digit, while the later scan accepts
    // ASCII digits only.
    result.digitsInFile =
        std::any_of(result.text.begin(), result.text.end(), [](QChar c) { return c.isDigit(); });
    // A field without a digit before a count on a later line (an empty first
    // line, say): the file holds what a person takes for the count.
    for (qsizetype n = 0; !result.digitsInFile && unit >= 0 && n < maxFieldBytes;
         ++n, unit = units.next())
        result.digitsInFile = isDigit(unit);
    return result;
}

QString readFirstField(const std::filesystem::path& path) {
    return readCount(path).text;
}

QString readFirstField(QIODevice& device, const QString& pathForErrors) {
    return readCount(device, pathForErrors).text;
}

// Only stores the path and mode; nothing on disk is touched until open().
Rewrite::Rewrite(const std::filesystem::path& path, Mode mode) : m_path(path), m_mode(mode) {}

// An unfinished save leaves the old count file as it was.
Rewrite::~Rewrite() {
    discard();
}

// The save itself is the system's (countfile_unix.cpp, countfile_win.cpp).
void Rewrite::writeLineAndCommit(const QString& text) {
    // Calls writeAndCommit, so this needs the same prior open() that writeAndCommit does.
    writeAndCommit(detail::lineFor(text));
}

} // namespace counter::countfile
