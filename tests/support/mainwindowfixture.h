#pragma once

#include "countfiles.h"
#include "keyboard.h"
#include "mainwindow.h"
#include "messageboxes.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

namespace testsupport {

// The main window as the program opens it, on a count file of the test's
// own, in Turkish regional settings, with the program's keyboard made as
// main() makes it. Made once per test object, after the application.
class MainWindowFixture {
  public:
    struct Options {
        // Qt's own message boxes when null.
        std::shared_ptr<ui::MessageBoxes> boxes;
        // The count file is made read-only before the window reads it.
        bool readOnly = false;
        // Waits until the window is active, or only until it is exposed.
        bool waitActive = true;
        // Runs between making the window and showing it.
        std::function<void(ui::MainWindow*)> beforeShow;
    };

    // Writes content to countFilePath (a null content leaves the file as it
    // is), makes the main window on it, shows it and waits. Null where any
    // step failed.
    ui::MainWindow* open(const QString& countFilePath, const QByteArray& content, Options options);
    ui::MainWindow* open(const QString& countFilePath, const QByteArray& content) {
        return open(countFilePath, content, Options());
    }

    // The window last opened, while it lives.
    ui::MainWindow* window() const { return m_window; }

    // Closes every box and both windows and waits until they are gone;
    // false where one stays.
    [[nodiscard]] bool closeAll();

  private:
    ui::Keyboard m_keyboard;
    QPointer<ui::MainWindow> m_window;
};

} // namespace testsupport
