#include "helptexts.h"

#include "countfile.h"

#include <QDir>

namespace ui::help {

// The count file lives in the home folder, which a file manager opens
// first; anywhere else the folder is named, from ~ where it lies below home.
QString countFolderSteps(const std::filesystem::path& countFilePath) {
    const QString folder =
        QDir::cleanPath(counter::countfile::displayPath(countFilePath.parent_path()));
    const QString home = QDir::cleanPath(QDir::homePath());
    if (folder == home)
        return QStringLiteral("dosya yöneticinizde ev klasörünüzü (~) açın.");
    QString shown = folder;
    if (folder.startsWith(home + QLatin1Char('/')))
        shown = QLatin1Char('~') + folder.mid(home.size());
    return QStringLiteral("dosya yöneticinizde %1 klasörünü açın.").arg(detail::shownFolder(shown));
}

} // namespace ui::help
