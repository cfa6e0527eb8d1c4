#include "countfile.h"
#include "countfile_p.h"

#include "conversion.h"
#include "runtimeerror.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QRandomGenerator>

#include <algorithm>


using runtime::ErrorNumber;
using runtime::makeError;
using runtime::RuntimeErrorException;

namespace counter::countfile {

namespace detail {

void fail(ErrorNumber number, const QString& shownPath, const QString& reason)
{
    throw RuntimeErrorException(makeError(number, QDir::toNativeSeparators(shownPath), reason));
}

void fail(ErrorNumber number, const std::filesystem::path& path, const QString& reason)
{
    fail(number, displayPath(path), reason);
}

void failSaving(ErrorNumber number, const std::filesystem::path& path, bool creating, const QString& reason)
{
    if (creating) {
        const std::filesystem::path folder = path.parent_path();
        fail(ErrorNumber::CountFileNotCreated, folder.empty() ? QStringLiteral(".") : displayPath(folder), reason);
    }
    fail(number, path, reason);
}

Entry replaceableEntry(const std::filesystem::path& path)
{
    const Entry entry = inspect(path);
    if (entry == Entry::NoFile)
        fail(ErrorNumber::CountFileNotRegular, path);
    if (entry == Entry::HiddenFile)
        fail(ErrorNumber::CountFileHidden, path);
    if (entry == Entry::ReadOnlyFile)
        fail(ErrorNumber::CountFileReadOnly, path);
    return entry;
}

QByteArray lineFor(const QString& text)
{
    return text.toUtf8() + QByteArrayLiteral("\r\n");
}

namespace {

const QByteArray marker = QByteArrayLiteral(".~dorvenya-save-");
constexpr qsizetype randomLength = 12; // 36^12: about 62 bits
const char randomCharacters[] = "0123456789abcdefghijklmnopqrstuvwxyz";

} // namespace

QByteArray temporaryName(const QByteArray& fileName)
{
    QByteArray name = '.' + fileName + marker;
    for (qsizetype i = 0; i < randomLength; ++i)
        name += randomCharacters[QRandomGenerator::global()->bounded(36)];
    return name;
}

bool isTemporaryName(const QByteArray& entryName, const QByteArray& fileName)
{
    const QByteArray prefix = '.' + fileName + marker;
    if (entryName.size() != prefix.size() + randomLength || !entryName.startsWith(prefix))
        return false;
    const QByteArray random = entryName.mid(prefix.size());
    return std::all_of(random.begin(), random.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); });
}

} // namespace detail

using detail::fail;

void create(const std::filesystem::path& path)
{
    Rewrite rewrite(path, Rewrite::Mode::CreateNew);
    rewrite.open();
    rewrite.writeLineAndCommit(runtime::integerToText(0));
}

QString readFirstField(const std::filesystem::path& path)
{
    QFile file;
    QString reason;
    detail::ReadRefusal refusal = detail::ReadRefusal::Other;
    if (!detail::openForReading(file, path, reason, &refusal)) {
        if (refusal == detail::ReadRefusal::InUse)
            fail(ErrorNumber::CountFileUnreadInUse, path);
        if (refusal == detail::ReadRefusal::NoPermission)
            fail(ErrorNumber::CountFileUnreadNoPermission, path);
        fail(ErrorNumber::CountFileNotReadable, path, reason);
    }
    return readFirstField(file, displayPath(path));
}

QString readFirstField(QIODevice& device, const QString& pathForErrors)
{
    // Windows editors put a byte order mark before a hand-edited number.
    if (device.peek(3) == QByteArrayLiteral("\xEF\xBB\xBF"))
        device.skip(3);

    QByteArray field;
    bool inField = false; // past the leading blanks
    bool ended = false;   // met a comma or a line end
    char chunk[4096];
    while (!ended) {
        const qint64 got = device.read(chunk, sizeof chunk);
        if (got < 0)
            fail(ErrorNumber::CountFileNotReadable, pathForErrors, device.errorString());
        if (got == 0)
            break;
        for (qint64 i = 0; i < got; ++i) {
            const char c = chunk[i];
            if (!inField) {
                if (c == ' ' || c == '\t')
                    continue;
                inField = true;
            }
            if (c == ',' || c == '\r' || c == '\n') {
                ended = true;
                break;
            }
            if (field.size() >= maxFieldBytes)
                fail(ErrorNumber::CountFileFieldTooLong, pathForErrors);
            field.append(c);
        }
    }
    if (!inField)
        fail(ErrorNumber::CountFileEmpty, pathForErrors);
    return QString::fromUtf8(field);
}

// The save itself is the system's (countfile_unix.cpp, countfile_win.cpp).
void Rewrite::writeLineAndCommit(const QString& text)
{
    writeAndCommit(detail::lineFor(text));
}

} // namespace counter::countfile
