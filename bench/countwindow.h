#pragma once

#include <QString>

class QLineEdit;

namespace ui {
class Form1;
}

namespace bench {

// The program's main window on a new count file FOLDER/dorvenya.txt holding
// "0", shown, active, Text1 holding the focus, ready for Enter presses.
struct CountWindow {
    QString countPath;
    ui::Form1* form1 = nullptr;
    QLineEdit* text1 = nullptr;
};

// On failure form1 is null and *error says why.
CountWindow openOnNewCount(const QString& folder, const char** error);

} // namespace bench
