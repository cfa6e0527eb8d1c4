#include "form1.h"

#include <QApplication>
#include <QDir>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Ties the window to its installed desktop entry (Wayland has no window class).
    QGuiApplication::setDesktopFileName(QStringLiteral(DORVENYA_APP_ID));

    // The one fixed place of the count file; everything below takes it as a parameter.
#ifdef Q_OS_WIN
    const QString countFilePath = QStringLiteral("C:\\dorvenya.txt");
#else
    const QString countFilePath = QDir::homePath() + QStringLiteral("/dorvenya.txt");
#endif

    // Form1 deletes itself on close; the program ends when the last window closes.
    auto* form1 = new ui::Form1(countFilePath);
    form1->show();
    return app.exec();
}
