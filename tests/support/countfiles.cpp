/*
 * Reads and writes whole count files for tests, and points HOME at a folder for one scope: the
 * constructor saves HOME and whether it was set, and the destructor restores either.
 */
#include "countfiles.h"

#include <QFile>

namespace testsupport {

QByteArray readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return unreadable;
    return file.readAll();
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

ScopedHome::ScopedHome(const QString& folder)
    : m_old(qgetenv("HOME")), m_wasSet(qEnvironmentVariableIsSet("HOME")) {
    qputenv("HOME", QFile::encodeName(folder));
}

ScopedHome::~ScopedHome() {
    // HOME that was never set is unset again, not left set to an empty value.
    if (m_wasSet)
        qputenv("HOME", m_old);
    else
        qunsetenv("HOME");
}

} // namespace testsupport
