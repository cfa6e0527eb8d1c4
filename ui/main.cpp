#include "countfileplace.h"
#include "form1.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Ties the window to its installed desktop entry (Wayland has no window class).
    QGuiApplication::setDesktopFileName(QStringLiteral(DORVENYA_APP_ID));

    // Form1 deletes itself on close; the program ends when the last window closes.
    auto* form1 = new ui::Form1(counter::countFilePath());
    form1->show();
    return app.exec();
}
