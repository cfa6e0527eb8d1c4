#pragma once

#include <QString>

class QLineEdit;

namespace ui {
class MainWindow;
}

namespace bench {

// The program's main window on a new count file FOLDER/dorvenya.txt holding
// "0", shown, active, countBox holding the focus, ready for Enter presses.
struct CountWindow {
    QString countPath;
    ui::MainWindow* mainWindow = nullptr;
    QLineEdit* countBox = nullptr;
};

// On failure mainWindow is null and *error says why.
CountWindow openOnNewCount(const QString& folder, const char** error);

} // namespace bench
