/*
 * Prepares the window that the count benchmarks press Enter on. It creates the folder, writes a
 * fresh count file holding "0\r\n", opens MainWindow on that file, waits for it to be exposed,
 * then activates it and focuses countBox. Any failure returns an empty CountWindow and sets
 * *error.
 */
#include "countwindow.h"

#include "countfile.h"
#include "mainwindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

namespace bench {

CountWindow openOnNewCount(const QString& folder, const char** error) {
    CountWindow window;
    if (!QDir().mkpath(folder)) {
        *error = "cannot create the folder";
        return {};
    }
    window.countPath = folder + QStringLiteral("/dorvenya.txt");
    {
        QFile f(window.countPath);
        if (!f.open(QIODevice::WriteOnly) || f.write("0\r\n") != 3) {
            *error = "cannot write the count file";
            return {};
        }
    }
    auto* mainWindow = new ui::MainWindow(counter::countfile::pathFromText(window.countPath));
    mainWindow->show();
    if (!QTest::qWaitForWindowExposed(mainWindow)) {
        *error = "MainWindow was not shown";
        return {};
    }
    mainWindow->activateWindow();
    window.countBox = mainWindow->findChild<QLineEdit*>(QStringLiteral("countBox"));
    if (!window.countBox) {
        *error = "no countBox";
        return {};
    }
    window.countBox->setFocus();
    // mainWindow is set last, so a non-null window means every step succeeded.
    window.mainWindow = mainWindow;
    return window;
}

} // namespace bench
