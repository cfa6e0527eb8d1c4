/*
 * Unix rows for the help-text tests: each sets HOME, places the count file and gives the fifth
 * paragraph expected. A folder inside HOME is named from ~, and a trailing slash on HOME changes
 * nothing. A sibling whose name merely begins with HOME's counts as outside. Folders outside HOME
 * are named in full up to 60 characters.
 */
#include "countfolders.h"

// The count file is in the home folder (HOME); the other rows show how a
// folder elsewhere is named.
QList<CountFolderCase> countFolderCases() {
    // 200 letters: '/home/' plus these is the 206-character home, still shown as ~. '/srv/' plus
    // these is a 205-character folder, shortened to 60 characters: '/srv/' and 15 a, an ellipsis,
    // then the last 39.
    const QString longName(200, QLatin1Char('a'));
    const QString manager = QStringLiteral("dosya yöneticinizde ");
    return {
        {"home", "/home/ayşe/dorvenya.txt", "HOME", "/home/ayşe",
         editingParagraph(manager + "ev klasörünüzü (~) açın.")},
        {"home written with a trailing slash", "/home/ayşe/dorvenya.txt", "HOME", "/home/ayşe/",
         editingParagraph(manager + "ev klasörünüzü (~) açın.")},
        {"a home of 206 characters", "/home/" + longName + "/dorvenya.txt", "HOME",
         "/home/" + longName, editingParagraph(manager + "ev klasörünüzü (~) açın.")},
        {"below home", "/home/ayşe/Belgeler/dorvenya.txt", "HOME", "/home/ayşe",
         editingParagraph(manager + "~/Belgeler klasörünü açın.")},
        {"outside home", "/srv/sayaç/dorvenya.txt", "HOME", "/home/ayşe",
         editingParagraph(manager + "/srv/sayaç klasörünü açın.")},
        {"beside home, under a name that begins with home's", "/home/ayşe2/dorvenya.txt", "HOME",
         "/home/ayşe", editingParagraph(manager + "/home/ayşe2 klasörünü açın.")},
        {"outside home, exactly 60 characters",
         "/srv/" + QString(55, QLatin1Char('a')) + "/dorvenya.txt", "HOME", "/home/ayşe",
         editingParagraph(manager + "/srv/" + QString(55, QLatin1Char('a')) + " klasörünü açın.")},
        {"outside home, 205 characters", "/srv/" + longName + "/dorvenya.txt", "HOME", "/home/ayşe",
         editingParagraph(manager + "/srv/aaaaaaaaaaaaaaa…" + QString(39, QLatin1Char('a')) +
                          " klasörünü açın.")},
    };
}
