#include "countfileplace.h"

#include <QStandardPaths>

namespace counter {

std::filesystem::path countFilePath() {
    // GenericDataLocation is the user's local application data folder.
    const QString localAppData =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return chooseCountFile(QStringLiteral("C:/"), localAppData + QStringLiteral("/VirtualStore"));
}

} // namespace counter
