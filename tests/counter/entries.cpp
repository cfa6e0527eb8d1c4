#include "entries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace entries {

bool hasOnThisSystem(const QString& kind);
bool makeOnThisSystem(const QString& kind, const QString& path, const QByteArray& content);

namespace {

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

bool has(const QString& kind)
{
    return kind == QLatin1String("file") || kind == QLatin1String("empty") || kind == QLatin1String("folder")
        || kind == QLatin1String("readonly") || hasOnThisSystem(kind);
}

bool make(const QString& kind, const QString& path, const QByteArray& content)
{
    if (kind == QLatin1String("file"))
        return writeFile(path, content);
    if (kind == QLatin1String("empty"))
        return writeFile(path, QByteArray());
    if (kind == QLatin1String("folder"))
        return QDir().mkpath(path);
    if (kind == QLatin1String("readonly"))
        return writeFile(path, content)
            && QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    return makeOnThisSystem(kind, path, content);
}

} // namespace entries
