#pragma once

#include <QString>

namespace ui {

// What a start says where it does not open: the count file is open in
// another user's program, whose window is in that user's session. user:
// that user's name, or empty where it cannot be told.
QString otherUserText(const QString& countFilePath, const QString& user);

// Shown once over the main window where the lock beside the count file
// exists but cannot be taken: the program counts, but a program started
// elsewhere on the same file would count beside it.
QString lockNotTakenText(const QString& lockPath);

// Shown once over the main window where no count file stands and none could
// be made: the window opens, but no press can be saved until the folder
// takes the file; the press says why.
QString countFileNotMadeText(const QString& folder);

} // namespace ui
