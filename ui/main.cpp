#include "claimtexts.h"
#include "countfile.h"
#include "countfileplace.h"
#include "keyboard.h"
#include "mainwindow.h"
#include "messageboxes.h"
#include "onlyprogram.h"
#include "runningmark.h"

#include <QApplication>
#include <QFileInfo>
#include <QStringList>
#include <QTimer>

#include <filesystem>
#include <system_error>

int main(int argc, char* argv[]) {
    // First, so that a setup started meanwhile waits for this program to end.
    runtime::markRunning();
    QApplication app(argc, argv);
    // Ties the window to its installed desktop entry (Wayland has no window class).
    QGuiApplication::setDesktopFileName(QStringLiteral(DORVENYA_APP_ID));
    // Before any window or box: every key they are given comes through it.
    ui::Keyboard keyboard;

    // Chosen once, here; everything below takes it as a parameter.
    const std::filesystem::path countFilePath = counter::countFilePath();
    const QString shownPath = counter::countfile::displayPath(countFilePath);

    // One program per count file: a second start brings the first forward and ends.
    instance::OnlyProgram onlyProgram(countFilePath);
    const auto claim = onlyProgram.claim();
    if (claim == instance::OnlyProgram::Claim::Forwarded)
        return 0;
    if (claim == instance::OnlyProgram::Claim::NoAnswer) {
        ui::QtMessageBoxes().showMessage(nullptr, QStringLiteral("Dikkat!"),
                                         ui::alreadyRunningText(shownPath));
        return 1;
    }
    if (claim == instance::OnlyProgram::Claim::OtherUser) {
        // The shared file itself, not this user's link to it.
        const QString realFile =
            onlyProgram.realCountFile().isEmpty() ? shownPath : onlyProgram.realCountFile();
        ui::QtMessageBoxes().showMessage(nullptr, QStringLiteral("Dikkat!"),
                                         ui::otherUserText(realFile, onlyProgram.otherUser()));
        return 1;
    }
    // The only program on this count file now: what killed saves left beside it can go.
    if (claim == instance::OnlyProgram::Claim::Held)
        counter::countfile::removeLeftovers(countFilePath);

    // MainWindow deletes itself on close; the program ends when the last window closes.
    auto* mainWindow = new ui::MainWindow(countFilePath);
    QObject::connect(&onlyProgram, &instance::OnlyProgram::comeForwardRequested, mainWindow,
                     &ui::MainWindow::comeForward);
    // Without its main window the program counts no more: a new start may count.
    QObject::connect(mainWindow, &QObject::destroyed, &onlyProgram,
                     &instance::OnlyProgram::release);
    mainWindow->show();
    // Said once, over the window, which counts all the same: a folder that
    // takes no new file (saves rewrite the count file in place), and no lock.
    // Where not even the count file could be made, that is all there is to say.
    std::error_code noEntry;
    const bool noCountFile =
        !std::filesystem::exists(std::filesystem::symlink_status(countFilePath, noEntry));
    QStringList notices{noCountFile ? ui::countFileNotMadeText(QFileInfo(shownPath).absolutePath())
                                    : counter::countfile::inPlaceNotice(countFilePath)};
    if (claim == instance::OnlyProgram::Claim::Unguarded && !noCountFile) {
        // The lock that stands in the way, or else the folder that takes none.
        const QString lock = onlyProgram.untakenLock();
        const QString folder = onlyProgram.folder().isEmpty() ? QFileInfo(shownPath).absolutePath()
                                                              : onlyProgram.folder();
        notices << (lock.isEmpty() ? ui::unguardedText(folder) : ui::lockNotTakenText(lock));
    }
    notices.removeAll(QString());
    if (!notices.isEmpty()) {
        QTimer::singleShot(
            0, mainWindow, [mainWindow, text = notices.join(QStringLiteral("\n\n"))] {
                ui::QtMessageBoxes().showMessage(mainWindow, QStringLiteral("Dikkat!"), text);
            });
    }
    return app.exec();
}
