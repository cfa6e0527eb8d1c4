#include "countfileplace.h"

#include <QDir>

namespace counter {

// The home folder stands in for the root of drive C.
QString countFilePath()
{
    return QDir::homePath() + QStringLiteral("/dorvenya.txt");
}

} // namespace counter
