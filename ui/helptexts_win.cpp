#include "helptexts.h"

#include "countfile.h"

#include <QDir>

namespace ui::help {

// C:\dorvenya.txt: the steps as the text was written. Elsewhere (Windows
// keeps the count of a program that may not write to C:\ in VirtualStore
// under the user's local application data) the folder is typed into the
// address bar, which takes %LOCALAPPDATA% as it is: shorter than the user's
// own path and the same on every machine.
QString countFolderSteps(const std::filesystem::path& countFilePath) {
    const QString folder = counter::countfile::displayPath(countFilePath.parent_path());
    if (folder.compare(QLatin1String("C:\\"), Qt::CaseInsensitive) == 0)
        return QStringLiteral(
            "Masaüstünüzde bulunan Bilgisayarım'ı açın. Oradan (C:)'ye tıklayın.");
    QString shown = folder;
    const QString named = QStringLiteral("%LOCALAPPDATA%");
    const QString local =
        QDir::toNativeSeparators(QDir::cleanPath(qEnvironmentVariable("LOCALAPPDATA")));
    if (local.size() > named.size() &&
        (folder.compare(local, Qt::CaseInsensitive) == 0 ||
         folder.startsWith(local + QLatin1Char('\\'), Qt::CaseInsensitive)))
        shown = named + folder.mid(local.size());
    return QStringLiteral("Dosya Gezgini'nin adres çubuğuna %1 yazıp Enter tuşuna basın.")
        .arg(detail::shownFolder(shown));
}

} // namespace ui::help
