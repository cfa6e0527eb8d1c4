// Closing the main window while the count it shows is not in the count file
// (its save failed): the close saves it once more, and where that fails too
// it asks, through the real window and its real message box.
#include "countfile.h"
#include "countfiles.h"
#include "entries.h"
#include "keyboard.h"
#include "mainwindow.h"
#include "messageboxes.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

using testsupport::readBytes;
using testsupport::writeBytes;

// Runs answer on the message box once it shows; counts the boxes answered.
int boxesShown = 0;
void whenBoxShows(const std::function<void(QMessageBox*)>& answer) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        ++boxesShown;
        answer(box);
    });
    poll->start(10);
}

void clickButton(QMessageBox* box, const QString& caption) {
    for (QAbstractButton* button : box->buttons()) {
        // The question's buttons carry their keys: "&Evet", "&Hayır".
        if (QString(button->text()).remove(QLatin1Char('&')) == caption) {
            button->click();
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no button %1; the box was left open").arg(caption)));
}

// The text the box's label shows, as a screen reader reads it: a path in it
// as given, whatever marks its line breaking takes.
QString shownText(QMessageBox* box) {
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label)
        return QStringLiteral("<no label>");
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(label);
    return accessible ? accessible->text(QAccessible::Name) : QStringLiteral("<not accessible>");
}

} // namespace

class TestClosing : public QObject {
    Q_OBJECT

  private slots:
    void closeWithUnsavedCount_data();
    void closeWithUnsavedCount();

  private:
    // As the program makes it, before any window.
    ui::Keyboard m_keyboard;
};

void TestClosing::closeWithUnsavedCount_data() {
    QTest::addColumn<QString>("how");     // "Kapat" clicked, or the close box
    QTest::addColumn<bool>("stillFails"); // at the close too
    QTest::addColumn<QString>("answer");  // to the close question
    QTest::addColumn<QByteArray>("fileAfter");

    QTest::newRow("cause gone: Kapat saves and closes")
        << "Kapat" << false << "" << QByteArray("42\r\n");
    QTest::newRow("cause gone: the close box saves and closes")
        << "close box" << false << "" << QByteArray("42\r\n");
    // Kept open, the cause mended, closed again: saved then.
    QTest::newRow("still failing: Evet keeps the window")
        << "Kapat" << true << "Evet" << QByteArray("42\r\n");
    QTest::newRow("still failing, the close box: Evet keeps the window")
        << "close box" << true << "Evet" << QByteArray("42\r\n");
    QTest::newRow("still failing: Hayır closes without the count")
        << "Kapat" << true << "Hayır" << QByteArray("41\r\n");
}

void TestClosing::closeWithUnsavedCount() {
    QFETCH(QString, how);
    QFETCH(bool, stillFails);
    QFETCH(QString, answer);
    QFETCH(QByteArray, fileAfter);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("dorvenya.txt"));
    QVERIFY(writeBytes(path, "41\r\n"));
    const auto release = qScopeGuard([&path] { entries::release(path); });
    QPointer<ui::MainWindow> form = new ui::MainWindow(counter::countfile::pathFromText(path),
                                                       std::make_shared<ui::QtMessageBoxes>(),
                                                       QLocale(QLocale::Turkish, QLocale::Turkey));
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    auto* countBox = form->findChild<QLineEdit*>(QStringLiteral("countBox"));
    auto* say = form->findChild<QPushButton*>(QStringLiteral("sayButton"));
    auto* kapat = form->findChild<QPushButton*>(QStringLiteral("closeButton"));
    QVERIFY(countBox && say && kapat);
    QCOMPARE(countBox->text(), QStringLiteral("41"));

    // The press: 42 shows, its save fails, the error box is answered.
    QVERIFY(entries::failSaves(path));
    boxesShown = 0;
    QString error;
    whenBoxShows([&error](QMessageBox* box) {
        error = box->windowTitle();
        clickButton(box, QStringLiteral("Tamam"));
    });
    say->click();
    QCOMPARE(error, QStringLiteral("Hata"));
    QCOMPARE(countBox->text(), QStringLiteral("42"));
    if (!stillFails) {
        entries::release(path);
        // Read once the holder has let go: on Windows it shares nothing.
        QCOMPARE(readBytes(path), QByteArray("41\r\n"));
    }

    const auto close = [&] {
        if (how == "Kapat")
            kapat->click();
        else
            form->close();
    };
    boxesShown = 0;
    QString question;
    if (stillFails) {
        whenBoxShows([&question, &answer](QMessageBox* box) {
            question = box->windowTitle() + '|' + shownText(box);
            clickButton(box, answer);
        });
    }
    close();
    QCOMPARE(boxesShown, stillFails ? 1 : 0);
    if (stillFails) {
        QVERIFY2(question.startsWith(QStringLiteral("Dikkat!|Ekrandaki 42 sayısı")) &&
                     question.contains(QDir::toNativeSeparators(path)),
                 qPrintable(question));
        entries::release(path);
    }
    if (answer == "Evet") {
        QVERIFY(!form.isNull());
        QVERIFY(form->isVisible());
        QCOMPARE(readBytes(path), QByteArray("41\r\n"));
        close(); // the cause mended
        QCOMPARE(boxesShown, 1);
    }
    QTRY_VERIFY(form.isNull());
    QCOMPARE(readBytes(path), fileAfter);
}

QTEST_MAIN(TestClosing)
#include "tst_closing.moc"
