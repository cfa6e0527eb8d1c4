#include "countfileplace.h"

#include "countfile.h"
#include "countfile_p.h"
#include "runtimeerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace counter {

namespace {

const QString fileName = QStringLiteral("dorvenya.txt");

// A hand-edited count file is a few bytes; a larger one is not copied.
constexpr qint64 maxCopyBytes = 1024 * 1024;

bool canCreateFileIn(const QString& folder) {
    QFile probe(
        QDir(folder).filePath(QStringLiteral(".dorvenya-") +
                              QString::number(QRandomGenerator::global()->generate64(), 36)));
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    probe.close();
    probe.remove();
    return true;
}

bool isThere(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

std::filesystem::path chooseCountFile(const QString& rootFolder, const QString& redirectFolder) {
    const QString rootFileText = QDir(rootFolder).filePath(fileName);
    const QString redirectedText = QDir(redirectFolder).filePath(fileName);
    const std::filesystem::path rootFile = countfile::pathFromText(rootFileText);
    const std::filesystem::path redirected = countfile::pathFromText(redirectedText);
    if (isThere(redirectedText))
        return redirected;
    if (canCreateFileIn(rootFolder))
        return rootFile;
    QDir().mkpath(redirectFolder); // where it fails, the start-up load fails as for any folder
    if (!isThere(rootFileText))
        return redirected; // the start-up load makes it

    // Read as the start-up read does: through a moment's holder of the file.
    QFile original;
    QString reason;
    if (!countfile::detail::openForReading(original, rootFile, reason) ||
        original.size() > maxCopyBytes)
        return rootFile;
    const QByteArray content = original.read(maxCopyBytes);
    if (original.error() != QFileDevice::NoError)
        return rootFile;
    try {
        // Made under a temporary name and then given its own, never over a
        // file already there: a start looking meanwhile finds no copy or a
        // whole one.
        countfile::Rewrite copy(redirected, countfile::Rewrite::Mode::CreateNew);
        copy.open();
        copy.writeAndCommit(content);
    } catch (const runtime::RuntimeErrorException&) {
        // Another start at the same moment may have made it first: then
        // that copy is the count, for both starts.
        return isThere(redirectedText) ? redirected : rootFile;
    }
    return redirected;
}

} // namespace counter
