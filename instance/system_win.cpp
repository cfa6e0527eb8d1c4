#include "system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <windows.h>

namespace instance {

void allowRunningProgramToComeForward() {
    // The running program's process id is not known here; any process may
    // take the foreground once, which only the next activation uses.
    AllowSetForegroundWindow(ASFW_ANY);
}

// Windows' temporary folder is under the user's own local folder, closed to
// other users.
QString lockFolder() {
    const QString temporary = QDir::tempPath();
    return !temporary.isEmpty() && QFileInfo(temporary).isDir() ? temporary : QString();
}

QByteArray realPathKey(const std::filesystem::path& countFile) {
    // Qt resolves links and short 8.3 names of what exists; a file not made
    // yet is named by its folder's real path.
    const QFileInfo info(QString::fromStdWString(countFile.native()));
    QString real = info.canonicalFilePath();
    if (real.isEmpty()) {
        const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
        // QDir joins without doubling the slash of a root folder such as C:/.
        real = QDir(folder.isEmpty() ? info.absolutePath() : folder).filePath(info.fileName());
    }
    // Names differ only in case on Windows' file systems, which compare by
    // upper case one character at a time.
    std::wstring wide = QDir::toNativeSeparators(real).toStdWString();
    if (!wide.empty())
        CharUpperBuffW(wide.data(), DWORD(wide.size()));
    return QByteArray(reinterpret_cast<const char*>(wide.data()),
                      qsizetype(wide.size() * sizeof(wchar_t)));
}

bool appendRequest(const QString& path) {
    // Only the holder's file: a missing one means the holder is not watching
    // yet, or has just ended.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly))
        return false;
    return file.write("1", 1) == 1 && file.flush();
}

// The temporary folder's cleaners skip files that are open, as the holder's are.
void keepFromCleaner(const QString&) {}

// A file a process holds open cannot be deleted here: a live holder's lock
// is never lost, so nothing more needs marking.
void markInUse(int) {}

bool requestFileInUse(const QString&) {
    return false;
}

} // namespace instance
