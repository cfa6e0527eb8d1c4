#include "countfileplace.h"

#include <QDir>
#include <QFile>

namespace counter {

// The home folder stands in for the root of drive C. HOME's own bytes: a
// folder name that is no valid UTF-8 would not survive a trip through text.
std::filesystem::path countFilePath() {
    QByteArray home = qgetenv("HOME");
    if (home.isEmpty())
        home = QFile::encodeName(QDir::homePath()); // as Qt finds it without HOME
    return std::filesystem::path(home.toStdString()) / "dorvenya.txt";
}

} // namespace counter
