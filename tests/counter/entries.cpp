/*
 * Handles the entry kinds that every system shares: files, empty files, folders and read-only
 * files. Any other kind is passed to hasOnThisSystem and makeOnThisSystem, which are declared here
 * and defined once for each system, so the shared kinds are tested first.
 */
#include "entries.h"

#include "countfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace entries {

bool hasOnThisSystem(const QString& kind);
bool makeOnThisSystem(const QString& kind, const QString& path, const QByteArray& content);

bool has(const QString& kind) {
    return kind == QLatin1String("file") || kind == QLatin1String("empty") ||
           kind == QLatin1String("folder") || kind == QLatin1String("readonly") ||
           hasOnThisSystem(kind);
}

bool make(const QString& kind, const QString& path, const QByteArray& content) {
    if (kind == QLatin1String("file"))
        return testsupport::writeBytes(path, content);
    if (kind == QLatin1String("empty"))
        return testsupport::writeBytes(path, QByteArray());
    if (kind == QLatin1String("folder"))
        return QDir().mkpath(path);
    // The content is written before the write bits are taken away, and the result is false if
    // either step fails.
    if (kind == QLatin1String("readonly"))
        return testsupport::writeBytes(path, content) &&
               QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    return makeOnThisSystem(kind, path, content);
}

} // namespace entries
