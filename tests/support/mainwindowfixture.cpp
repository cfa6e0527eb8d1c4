/*
 * Opens the program's main window on a count file prepared by the test, and removes its windows
 * afterwards. open() writes the file, may make it read-only, builds the window with Turkish
 * regional settings, then shows it and waits. m_window is a QPointer, so it goes null once that
 * window is deleted, and closeAll() waits for that.
 */
#include "mainwindowfixture.h"

#include "countfile.h"
#include "countfiles.h"
#include "helpwindow.h"

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QTest>

namespace testsupport {

ui::MainWindow* MainWindowFixture::open(const QString& countFilePath, const QByteArray& content,
                                        Options options) {
    if (!content.isNull() && !writeBytes(countFilePath, content))
        return nullptr;
    // Owner read permission only, set before the window is made, so the window reads a file that
    // is already read-only.
    if (options.readOnly && !QFile::setPermissions(countFilePath, QFile::ReadOwner))
        return nullptr;
    if (!options.boxes)
        options.boxes = std::make_shared<ui::QtMessageBoxes>();
    m_window =
        new ui::MainWindow(counter::countfile::pathFromText(countFilePath),
                           std::move(options.boxes), QLocale(QLocale::Turkish, QLocale::Turkey));
    if (options.beforeShow)
        options.beforeShow(m_window);
    m_window->show();
    // Exposed is enough where the window cannot get the focus, for example with a modal box opened
    // in beforeShow.
    const bool shown = options.waitActive ? QTest::qWaitForWindowActive(m_window)
                                          : QTest::qWaitForWindowExposed(m_window);
    return shown ? m_window.data() : nullptr;
}

bool MainWindowFixture::closeAll() {
    while (QWidget* modal = QApplication::activeModalWidget())
        modal->close();
    const auto programWindows = [] {
        QList<QWidget*> found;
        const auto windows = QApplication::topLevelWidgets();
        for (QWidget* w : windows)
            if (dynamic_cast<ui::MainWindow*>(w) || dynamic_cast<ui::HelpWindow*>(w))
                found.append(w);
        return found;
    };
    for (QWidget* w : programWindows())
        w->close();
    // Delivers pending deferred deletions now; the wait then ends only once m_window is null and
    // no MainWindow or HelpWindow is left, or fails at qWaitFor's timeout.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return QTest::qWaitFor([&] { return m_window.isNull() && programWindows().isEmpty(); });
}

} // namespace testsupport
