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

QString realPath(const std::filesystem::path& countFile) {
    // Qt resolves links and short 8.3 names of what exists; a file not made
    // yet is named by its folder's real path. Names that differ only in case
    // name one file here, and so one lock beside it.
    const QFileInfo info(QString::fromStdWString(countFile.native()));
    QString real = info.canonicalFilePath();
    if (real.isEmpty()) {
        const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
        // QDir joins without doubling the slash of a root folder such as C:/.
        real = QDir(folder.isEmpty() ? info.absolutePath() : folder).filePath(info.fileName());
    }
    return real;
}

bool appendRequest(const QString& path) {
    // Only the holder's file: a missing one means the holder is not watching
    // yet, or has just ended.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly))
        return false;
    return file.write("1", 1) == 1 && file.flush();
}

bool lockHeld(const QString& path) {
    // QLockFile's holder keeps its lock open for writing and shares only
    // reading: a handle that shares nothing but reading is then refused.
    // One that cannot be opened for another reason is taken for a holder's.
    const HANDLE file = CreateFileW(
        reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()), GENERIC_READ,
        FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
    }
    CloseHandle(file);
    return false;
}

// A file a process holds open cannot be deleted here: a live holder's lock
// is never lost, so nothing more needs marking.
void markInUse(int) {}

bool requestFileInUse(const QString&) {
    return false;
}

} // namespace instance
