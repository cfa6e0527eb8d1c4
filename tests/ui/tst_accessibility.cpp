// What assistive technology gets from the main window: the three pictures as
// images that carry the prayer's text, and the count after a press.
#include "countfile.h"
#include "countfiles.h"
#include "fakemessageboxes.h"
#include "mainwindow.h"
#include "mainwindowfixture.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using ui::MainWindow;

namespace {

using testsupport::readBytes;

// The lines of one of the picture generator's data files, as this test's
// own copy of the resource holds them.
QStringList dataLines(const QString& name) {
    // A missing resource gives an empty list, which then fails the lineCount comparison.
    QFile file(QStringLiteral(":/expected/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Empty lines are dropped, including the one after a final newline, so only lines of text are
    // counted.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// Each test gets a fresh count file holding 7 in its own temporary folder. init makes the folder
// and a FakeMessageBoxes, openMain opens the window on them, and cleanup deletes it.
class TestAccessibility : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void pictureBoxes_areImagesCarryingTheirText_data();
    void pictureBoxes_areImagesCarryingTheirText();
    void pictureBoxes_keyboardPathUnchanged_data();
    void pictureBoxes_keyboardPathUnchanged();
    void countBox_readsTheCountAfterEnter();

  private:
    MainWindow* openMain();
    QAccessibleInterface* accessible(const char* name) const;

    testsupport::MainWindowFixture m_main;
    // Replaced in every init, so each test's count file starts in a new folder; the folder it
    // replaces is removed with it.
    std::unique_ptr<testsupport::TemporaryHome> m_dir;
    QString m_path;
    // Given to the window in place of Qt's boxes, so no real box waits for an answer during a
    // test.
    std::shared_ptr<FakeMessageBoxes> m_boxes;
    // Goes null if the window is deleted elsewhere, so cleanup never deletes a freed window.
    QPointer<MainWindow> m_form;
};

void TestAccessibility::init() {
    m_dir = std::make_unique<testsupport::TemporaryHome>();
    QVERIFY(m_dir->isValid());
    m_path = m_dir->countFilePath();
    m_boxes = std::make_shared<FakeMessageBoxes>();
}

void TestAccessibility::cleanup() {
    // With a null m_form, because open failed or the window is already gone, this does nothing.
    delete m_form;
}

MainWindow* TestAccessibility::openMain() {
    // Every test starts from 7 with a CRLF ending; one press is expected to leave "8\r\n" in the
    // file.
    m_form = m_main.open(m_path, "7\r\n", {.boxes = m_boxes});
    return m_form;
}

QAccessibleInterface* TestAccessibility::accessible(const char* name) const {
    // Null when the window did not open or has no child of that name, so callers fail on
    // QVERIFY(iface) instead of crashing.
    QWidget* widget = m_form ? m_form->findChild<QWidget*>(QLatin1String(name)) : nullptr;
    return widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
}

void TestAccessibility::pictureBoxes_areImagesCarryingTheirText_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("dataFile");
    QTest::addColumn<int>("lineCount");
    // Words with reading marks, as a screen reader must get them: the letter.
    QTest::addColumn<QStringList>("readAs");

    // Empty readAs: only the transliteration row has words with reading marks to check.
    QTest::newRow("basmala") << "basmalaPicture"
                             << "Besmele"
                             << "basmala.txt" << 1 << QStringList();
    QTest::newRow("Arabic") << "arabicPicture"
                            << "Duanın Arapçası"
                            << "arabic.txt" << 5 << QStringList();
    QTest::newRow("transliteration") << "readingPicture"
                                     << "Duanın Latin harfleriyle okunuşu"
                                     << "transliteration.txt" << 7
                                     << QStringList{"Älâ seyyidinâ MuHammedinil-",
                                                    "lezî tenHallü",
                                                    "Úkadü",
                                                    "tüna'lu'",
                                                    "Hüsnül havâtimi",
                                                    "saHbihî",
                                                    "bi Ädedi"};
}

void TestAccessibility::pictureBoxes_areImagesCarryingTheirText() {
    QFETCH(QString, box);
    QFETCH(QString, name);
    QFETCH(QString, dataFile);
    QFETCH(int, lineCount);
    QFETCH(QStringList, readAs);
    QVERIFY(openMain());

    QAccessibleInterface* iface = accessible(box.toLatin1().constData());
    QVERIFY(iface);
    QVERIFY(iface->isValid());
    QCOMPARE(iface->role(), QAccessible::Graphic);
    QCOMPARE(iface->text(QAccessible::Name), name);

    const QString description = iface->text(QAccessible::Description);
    const QStringList lines = dataLines(dataFile);
    // Checks this test's copy of the data before the description is compared against it.
    QCOMPARE(lines.size(), lineCount);
    // Line by line as the picture shows it; in the data, brackets only ever
    // mark a reading mark around its letter.
    QStringList expected;
    // Taken by value, since remove() changes the string in place. A bracketed [H] in the data is
    // expected as a bare H.
    for (QString line : lines)
        expected.append(line.remove(QLatin1Char('[')).remove(QLatin1Char(']')));
    // The description must be exactly these lines joined by '\n': no blank lines and no trailing
    // newline.
    QCOMPARE(description.split(QLatin1Char('\n')), expected);
    QVERIFY(!description.contains(QLatin1Char('[')));
    QVERIFY(!description.contains(QLatin1Char(']')));
    // QVERIFY2 names the missing words in the failure message.
    for (const QString& words : readAs)
        QVERIFY2(description.contains(words), qPrintable(words));
}

void TestAccessibility::pictureBoxes_keyboardPathUnchanged_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("tabs"); // from countBox, where the focus starts
    QTest::newRow("arabicPicture") << "arabicPicture" << 4;
    QTest::newRow("readingPicture") << "readingPicture" << 5;
    QTest::newRow("basmalaPicture") << "basmalaPicture" << 6;
}

// A picture holds the focus only when Tab brings it there; the window then
// tells assistive technology that the focus is on that image, and Enter on
// it still counts.
void TestAccessibility::pictureBoxes_keyboardPathUnchanged() {
    QFETCH(QString, box);
    QFETCH(int, tabs);
    QVERIFY(openMain());
    QWidget* picture = m_form->findChild<QWidget*>(box);
    QVERIFY(picture);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(picture);
    QVERIFY(iface);
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(m_form);
    QVERIFY(window);

    // Focus starts on countBox, and the picture is focusable but not yet focused; the tab counts
    // in the data are measured from here.
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("countBox"));
    QVERIFY(iface->state().focusable);
    QVERIFY(!iface->state().focused);

    // Each Tab goes to whatever has the focus at that moment, so this follows the window's real
    // tab order.
    for (int i = 0; i < tabs; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), picture);
    QVERIFY(iface->state().focused);
    // Assistive technology learns of the focus through the window's focus child, which must be the
    // picture itself, still reported as a Graphic.
    QAccessibleInterface* focused = window->focusChild();
    QVERIFY(focused);
    QCOMPARE(focused->object(), picture);
    QCOMPARE(focused->role(), QAccessible::Graphic);

    // Return on the focused picture counts once, turning the file's 7 into 8, and the focus stays
    // on the picture.
    QTest::keyClick(picture, Qt::Key_Return);
    QCOMPARE(readBytes(m_path), QByteArray("8\r\n"));
    QCOMPARE(QApplication::focusWidget(), picture);
}

void TestAccessibility::countBox_readsTheCountAfterEnter() {
    QVERIFY(openMain());
    auto* countBox = m_form->findChild<QLineEdit*>(QStringLiteral("countBox"));
    QVERIFY(countBox);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(countBox);
    QVERIFY(iface);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Sayı"));
    QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("7"));

    // The focus is on countBox after open, so Return goes there and counts.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(readBytes(m_path), QByteArray("8\r\n"));
    // Both the Value text and the text interface must show the new count, whichever one a screen
    // reader reads.
    QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("8"));
    QAccessibleTextInterface* text = iface->textInterface();
    QVERIFY(text);
    QCOMPARE(text->text(0, text->characterCount()), QStringLiteral("8"));
}

// QTEST_MAIN makes the QApplication before the test object, so the fixture's keyboard member is
// made after it.
QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
