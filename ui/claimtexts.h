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

} // namespace ui
