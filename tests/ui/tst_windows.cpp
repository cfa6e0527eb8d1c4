/*
 * Tests the program's main counting window and its help window end to end with Qt Test: each
 * control's place, colours, fonts and pictures, how keys, held keys and buttons change the saved
 * count, and how the help window opens, closes and keeps the program running. For every test, init
 * makes a fresh temporary home, count-file path and message-box recorder. openMain then opens the
 * main window through MainWindowFixture on given file content, and cleanup closes all windows and
 * waits until they are destroyed, so no window carries over into the next test. Keys that need
 * timestamps go through sendKey with times taken from m_keyClock. The count file is read back as
 * raw bytes, so each check also pins its exact form, such as "7\r\n".
 */
#include "countfile.h"
#include "countfiles.h"
#include "countfolders.h"
#include "fakemessageboxes.h"
#include "helptexts.h"
#include "helpwindow.h"
#include "mainwindow.h"
#include "mainwindowfixture.h"
#include "picturebox.h"
#include "runtimeerror.h"
#include "windowkeys.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QResource>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include <memory>

using ui::HelpWindow;
using ui::MainWindow;

namespace {

using testsupport::readBytes;

// A key to the focused target, through its window as the window system sends it.
void sendKey(QWidget* target, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
             bool autoRepeat, quint64 timestamp) {
    // The key goes to the window, not the widget, so it only reaches target if target already
    // holds the focus; a QVERIFY failure here returns from this helper only, while the failure is
    // still recorded for the test.
    QVERIFY(target->hasFocus());
    // Sending through the window handle lets the test set autoRepeat and the timestamp itself,
    // which QTest::keyClick does not offer; held-key and server-repeat handling depends on both.
    sendWindowKey(target->window()->windowHandle(), type, key, autoRepeat, timestamp, modifiers);
}

// A box's font draws at the size asked: a raster face would draw at its
// nearest fixed size. It is the layout's font name where that face scales;
// where the name is not installed at all, it resolves to the very face, size
// and weight that Qt resolves the name itself to (through the substitutes
// and the fallbacks).
void verifyFontAsNamed(const QWidget* box, const QString& name, QFont::StyleHint hint) {
    // font is what the box asked for; shown is what Qt actually resolved for it on this system.
    const QFont font = box->font();
    const QFontInfo shown = box->fontInfo();
    // A face that cannot scale smoothly would be drawn at a fixed size, so the size check below
    // would mean nothing.
    QVERIFY2(QFontDatabase::isSmoothlyScalable(shown.family()), qPrintable(shown.family()));
    // Points convert to pixels at 72 points per inch: 24 pt at a logical DPI of 96 gives 24 * 96 /
    // 72 = 32 px, and 8.25 pt gives 11 px.
    QCOMPARE(shown.pixelSize(), qRound(font.pointSizeF() * box->logicalDpiY() / 72));
    // Only a scalable face installed under the name must keep the name itself; a raster face of
    // that name is expected to be replaced by a scalable one.
    if (QFontDatabase::isSmoothlyScalable(name))
        QCOMPARE(font.family(), name);
    // If the family exists but is not scalable, the checks above are all that apply.
    if (QFontDatabase::hasFamily(name))
        return;
    // Builds a font of the same name, hint, size and weight, so Qt's own substitution and fallback
    // can be compared with what the box got.
    QFont named(name);
    named.setStyleHint(hint);
    named.setPointSizeF(font.pointSizeF());
    named.setWeight(font.weight());
    // QFontInfo reports the face actually matched, which is what must agree field by field below.
    const QFontInfo byName(named);
    QCOMPARE(shown.family(), byName.family());
    QCOMPARE(shown.styleName(), byName.styleName());
    QCOMPARE(shown.pixelSize(), byName.pixelSize());
    QCOMPARE(shown.weight(), byName.weight());
}

// Sets an environment variable for the life of the object.
class ScopedVariable {
  public:
    // m_had is taken before qputenv because a set but empty variable and an unset one both read
    // back as an empty array from qgetenv.
    ScopedVariable(const QByteArray& name, const QString& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
        // The value goes through the local 8-bit encoding, as the process environment stores
        // bytes.
        qputenv(name, value.toLocal8Bit());
    }
    // Restores the environment as it was: the old value if one was set, otherwise the variable is
    // removed again.
    ~ScopedVariable() {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

  private:
    // Kept as a copy so the destructor still has the name after the caller's array is gone.
    QByteArray m_name;
    // Distinguishes "was set to empty" from "was not set", which m_old alone cannot tell.
    bool m_had;
    QByteArray m_old;
};

// Both help-text tests that depend on the count folder fill their rows here, so they run over the
// same cases.
void addCountFolderRows() {
    QTest::addColumn<QString>("countFile");
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("paragraph");
    // Each case names a count file, one environment variable with its value, and the paragraph the
    // usage text should then hold.
    for (const CountFolderCase& c : countFolderCases())
        QTest::newRow(c.name) << c.countFile << c.variable << c.value << c.paragraph;
}

// Finds help windows by object name among all top-level widgets, hidden ones included, so a help
// window that was only hidden and not destroyed still counts.
QList<QWidget*> helpWindows() {
    QList<QWidget*> found;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows)
        if (w->objectName() == QLatin1String("HelpWindow"))
            found.append(w);
    return found;
}

} // namespace

// Each slot is a Qt Test function; the ones paired with a _data slot run once per row that the
// data slot adds.
class TestWindows : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void controlGeometry_data();
    void controlGeometry();
    void mainWindow_appearance();
    void helpWindow_appearance();
    void pictureBox_drawsUnscaledAndClipped();
    void pictureBoxes_drawPictureForScreen_data();
    void pictureBoxes_drawPictureForScreen();
    void pictureBox_betweenRatios_scalesDoubledDown_data();
    void pictureBox_betweenRatios_scalesDoubledDown();
    void mainWindow_centredOnScreen();

    void startup_showsSavedCount();
    void startupFailure_opensWithEmptyCount();
    void longFirstField_keptWhole_data();
    void longFirstField_keptWhole();
    void enter_counts_data();
    void enter_counts();
    void enterOnFocusedButton_pressesIt_data();
    void enterOnFocusedButton_pressesIt();
    void heldEnter_countsOnce();
    void heldEnter_unmarkedServerRepeats_countOnce_data();
    void heldEnter_unmarkedServerRepeats_countOnce();
    void completion_showsMessageAndSavesZero();
    void countError_reportsAndGoesOn();
    void escape_leavesBothWindowsOpen();
    void readOnlyBoxes_ignoreEditing_data();
    void readOnlyBoxes_ignoreEditing();

    void helpWindow_lifecycle();
    void helpWindow_enterCloses_data();
    void helpWindow_enterCloses();
    void helpWindow_ctrlEnter_data();
    void helpWindow_ctrlEnter();
    void helpTexts_paragraphsAndContactLine();
    void helpTexts_nameCountFolder_data();
    void helpTexts_nameCountFolder();
    void helpTexts_fitTheirBoxes_data();
    void helpTexts_fitTheirBoxes();
    void tabOrder_data();
    void tabOrder();
    void closingMainWindow_keepsProgramUntilHelpCloses();

  private:
    // Opens the main window on a count file holding content (none when null).
    MainWindow* openMain(const QByteArray& content = "7\r\n");
    // Clicks the main window's help button and waits for the help window to become active; returns
    // null on any step that fails, so the caller's QVERIFY reports it.
    HelpWindow* openHelp(MainWindow* form);
    // The main window, or the help window opened from it.
    QWidget* openWindow(const QString& name);
    // Looks up a child by object name and type; a null window gives null instead of crashing, so a
    // failed open surfaces as a failed check.
    template <class T> T* control(QWidget* window, const char* name) {
        return window ? window->findChild<T*>(QLatin1String(name)) : nullptr;
    }

    // Opens the main window and closes every window again for each test.
    testsupport::MainWindowFixture m_main;
    // Recreated in every init, so each test starts with no count file and no leftover files.
    std::unique_ptr<testsupport::TemporaryHome> m_dir;
    // The count file's path inside m_dir, read back after each action to check the saved bytes.
    QString m_path;
    // Shared with the opened main window, which shows its message boxes through it; tests set
    // answerYes before opening and then inspect calls.
    std::shared_ptr<FakeMessageBoxes> m_boxes;
    // A guarded pointer, so tests and cleanup can tell when the main window has been destroyed.
    QPointer<MainWindow> m_form;
    // Supplies increasing timestamps for sendKey so each round of keys is later than the one
    // before.
    KeyClock m_keyClock;
};

// Font files the run adds as a system would have them installed (a
// system's raster "MS Sans Serif", say), before any window asks for a font.
void TestWindows::initTestCase() {
    // The variable holds a semicolon-separated list of font files; empty entries, such as one
    // after a trailing semicolon, are skipped.
    const QStringList files =
        qEnvironmentVariable("DORVENYA_TEST_FONTS").split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // addApplicationFont returns -1 when a file cannot be loaded, which fails the whole run with
    // that file's name.
    for (const QString& file : files)
        QVERIFY2(QFontDatabase::addApplicationFont(file) >= 0, qPrintable(file));
}

// Runs before every test function and every data row.
void TestWindows::init() {
    // A new temporary home per test keeps count files from one test out of the next.
    m_dir = std::make_unique<testsupport::TemporaryHome>();
    QVERIFY(m_dir->isValid());
    m_path = m_dir->countFilePath();
    // A new recorder per test, so calls and answerYes always start empty and false.
    m_boxes = std::make_shared<FakeMessageBoxes>();
}

// Runs after every test, even a failed one.
void TestWindows::cleanup() {
    // closeAll may leave destruction deferred, so the two waits below retry until the help windows
    // and the main window are really gone.
    QVERIFY(m_main.closeAll());
    QTRY_VERIFY(helpWindows().isEmpty());
    // m_form becomes null only once the main window object has been deleted.
    QTRY_VERIFY(m_form.isNull());
}

// The count file is written with content before the window opens; a null array writes no file at
// all.
MainWindow* TestWindows::openMain(const QByteArray& content) {
    // Designated initialiser: only the boxes option is set, the rest keep their defaults.
    m_form = m_main.open(m_path, content, {.boxes = m_boxes});
    return m_form;
}

// The help window is reached the way a user reaches it, through the help button.
HelpWindow* TestWindows::openHelp(MainWindow* form) {
    auto* button = control<QPushButton>(form, "helpButton");
    // A missing button would otherwise be dereferenced by click().
    if (!button)
        return nullptr;
    button->click();
    // The main window keeps the help window it opened; null means none was made.
    HelpWindow* help = form->helpWindow();
    // Waiting for activation makes sure focus and key tests below act on a window that can receive
    // keys.
    if (!help || !QTest::qWaitForWindowActive(help))
        return nullptr;
    return help;
}

// Any name other than "HelpWindow" yields the main window.
QWidget* TestWindows::openWindow(const QString& name) {
    MainWindow* form = openMain();
    // A failed main window also returns here, as null.
    if (!form || name != QLatin1String("HelpWindow"))
        return form;
    return openHelp(form);
}

// Sizes are given in twips and divided by 15, the number of twips per pixel at 96 DPI.
void TestWindows::controlGeometry_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("name");
    // For a control row the rectangle is left, top, width and height; for a window row only its
    // size is used.
    QTest::addColumn<QRect>("twips");

    // The window rows give the client area; the control rows left, top, width, height.
    QTest::newRow("MainWindow") << "MainWindow"
                                << "" << QRect(0, 0, 8160, 8355);
    // At 15 twips per pixel this is QRect(440, 72, 97, 41).
    QTest::newRow("countBox") << "MainWindow"
                              << "countBox" << QRect(6600, 1080, 1455, 615);
    QTest::newRow("sayButton") << "MainWindow"
                               << "sayButton" << QRect(6600, 2160, 1455, 375);
    QTest::newRow("resetButton") << "MainWindow"
                                 << "resetButton" << QRect(6600, 2760, 1455, 375);
    QTest::newRow("closeButton") << "MainWindow"
                                 << "closeButton" << QRect(6600, 3960, 1455, 375);
    QTest::newRow("arabicPicture") << "MainWindow"
                                   << "arabicPicture" << QRect(240, 1320, 6120, 3660);
    QTest::newRow("readingPicture") << "MainWindow"
                                    << "readingPicture" << QRect(240, 5160, 6135, 2655);
    QTest::newRow("basmalaPicture") << "MainWindow"
                                    << "basmalaPicture" << QRect(240, 120, 6135, 1095);
    QTest::newRow("helpButton") << "MainWindow"
                                << "helpButton" << QRect(6600, 3360, 1455, 375);
    QTest::newRow("authorLine") << "MainWindow"
                                << "authorLine" << QRect(6480, 8040, 1575, 255);
    QTest::newRow("HelpWindow") << "HelpWindow"
                                << "" << QRect(0, 0, 9630, 7290);
    QTest::newRow("instructionsBox") << "HelpWindow"
                                     << "instructionsBox" << QRect(240, 120, 9135, 3615);
    QTest::newRow("closeButton") << "HelpWindow"
                                 << "closeButton" << QRect(3840, 6720, 1455, 375);
    QTest::newRow("troubleBox") << "HelpWindow"
                                << "troubleBox" << QRect(360, 2760, 8895, 855);
    QTest::newRow("readingRulesBox") << "HelpWindow"
                                     << "readingRulesBox" << QRect(240, 3960, 9135, 1935);
    QTest::newRow("contactLine") << "HelpWindow"
                                 << "contactLine" << QRect(240, 6120, 9135, 375);
}

// Checks each control's pixel rectangle, and that a resized window leaves controls where they are.
void TestWindows::controlGeometry() {
    QFETCH(QString, window);
    QFETCH(QString, name);
    QFETCH(QRect, twips);

    QWidget* top = openWindow(window);
    QVERIFY(top);
    // Integer division truncates, though every value listed here divides evenly: the main window's
    // 8160 by 8355 twips gives 544 by 557 pixels.
    const QRect expected(twips.x() / 15, twips.y() / 15, twips.width() / 15, twips.height() / 15);
    // An empty name means the row describes the window's client area.
    if (name.isEmpty()) {
        QCOMPARE(top->size(), expected.size());
    } else {
        // findChild searches all descendants, so the next check makes sure the control sits
        // directly on the window.
        auto* widget = top->findChild<QWidget*>(name);
        QVERIFY(widget);
        // geometry() is relative to the parent, so the rectangle means window coordinates only for
        // a direct child.
        QCOMPARE(widget->parentWidget(), top);
        QCOMPARE(widget->geometry(), expected);
    }

    // Nothing moves or resizes with the window.
    top->resize(top->size() * 2);
    // A window row has no control to recheck after the resize.
    if (!name.isEmpty())
        QCOMPARE(top->findChild<QWidget*>(name)->geometry(), expected);
}

// Checks title, icon, colours, fonts, captions and frames of the main window's controls against
// fixed values.
void TestWindows::mainWindow_appearance() {
    MainWindow* form = openMain();
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("4.444 Dorvenya Duası"));
    QVERIFY(!form->windowIcon().isNull());
    // The icon must offer exactly three sizes.
    QCOMPARE(form->windowIcon().availableSizes().size(), 3);
    // The window background is a fixed light blue, and autoFillBackground is what makes it
    // painted.
    QCOMPARE(form->palette().color(QPalette::Window), QColor(192, 192, 255));
    QVERIFY(form->autoFillBackground());
    QVERIFY(!form->isModal());
    QVERIFY(!form->parentWidget());

    auto* countBox = control<QLineEdit>(form, "countBox");
    QVERIFY(countBox);
    QVERIFY(countBox->isReadOnly());
    // A 2-pixel sunken edge: shadow above and to the left, light below and
    // to the right, the box's white inside within it. Pixel for pixel at a
    // device pixel ratio of 1 (Windows at 150 % blends the edge's lines).
    if (countBox->devicePixelRatioF() == 1) {
        const QImage shot = countBox->grab().toImage();
        const QPalette& pal = countBox->palette();
        // Outermost top row and left column take the Dark role; the row inside it takes Shadow.
        QCOMPARE(shot.pixel(5, 0), pal.color(QPalette::Dark).rgb());
        QCOMPARE(shot.pixel(0, 5), pal.color(QPalette::Dark).rgb());
        QCOMPARE(shot.pixel(5, 1), pal.color(QPalette::Shadow).rgb());
        // Outermost bottom row and right column take Light; the column inside the right edge takes
        // Midlight.
        QCOMPARE(shot.pixel(5, shot.height() - 1), pal.color(QPalette::Light).rgb());
        QCOMPARE(shot.pixel(shot.width() - 1, 5), pal.color(QPalette::Light).rgb());
        QCOMPARE(shot.pixel(shot.width() - 2, 5), pal.color(QPalette::Midlight).rgb());
        // Pixel (2,2) is just inside the 2-pixel edge, so it must be the Base fill.
        QCOMPARE(shot.pixel(2, 2), pal.color(QPalette::Base).rgb());
    }
    // Only the horizontal part is compared; the vertical alignment bits are masked away.
    QCOMPARE(countBox->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // The count box must get the layout's sans-serif font, or what Qt resolves that name to on
    // this system.
    verifyFontAsNamed(countBox, QStringLiteral("MS Sans Serif"), QFont::SansSerif);
    // Size and weight are checked on the font requested, which stays as set even when another face
    // is resolved.
    QCOMPARE(countBox->font().pointSizeF(), 24.0);
    QCOMPARE(countBox->font().weight(), QFont::Bold);
    QCOMPARE(countBox->palette().color(QPalette::Text), QColor(255, 0, 0));
    QCOMPARE(countBox->palette().color(QPalette::Base),
             QApplication::palette().color(QPalette::Base));
    // Screen readers get the same name as the count label.
    QCOMPARE(countBox->accessibleName(), QStringLiteral("Sayı"));

    // authorLine is editable and frameless, and its base colour matches the window's blue so it
    // reads as plain text.
    auto* authorLine = control<QLineEdit>(form, "authorLine");
    QVERIFY(authorLine);
    QVERIFY(!authorLine->isReadOnly());
    QVERIFY(!authorLine->hasFrame());
    // A cursive hint steers the fallback toward a handwriting-like face when the named one is
    // missing.
    verifyFontAsNamed(authorLine, QStringLiteral("Lucida Handwriting"), QFont::Cursive);
    QCOMPARE(authorLine->font().styleHint(), QFont::Cursive);
    QCOMPARE(authorLine->font().pointSizeF(), 8.25);
    QCOMPARE(authorLine->font().weight(), QFont::Normal);
    QCOMPARE(authorLine->palette().color(QPalette::Base), QColor(192, 192, 255));
    QCOMPARE(authorLine->palette().color(QPalette::Text),
             QApplication::palette().color(QPalette::Text));

    // Table of expected buttons: name, caption and whether the button is the window's default one.
    const struct {
        const char* name;
        const char* caption;
        bool isDefault;
    } buttons[] = {{"sayButton", "Say", true},
                   {"resetButton", "Sil", false},
                   {"closeButton", "Kapat", false},
                   {"helpButton", "Yardım", false}};
    // Only sayButton is the default; QVERIFY2 reports which name was missing.
    for (const auto& b : buttons) {
        auto* button = control<QPushButton>(form, b.name);
        QVERIFY2(button, b.name);
        QCOMPARE(button->text(), QString::fromUtf8(b.caption));
        // The accessible name repeats the caption text exactly.
        QCOMPARE(button->isDefault(), b.isDefault);
        QCOMPARE(button->accessibleName(), QString::fromUtf8(b.caption));
    }

    // Table of expected pictures: name, pixel size of the loaded 1x picture and the box's
    // background colour.
    const struct {
        const char* name;
        QSize pictureSize;
        QColor background;
    } pictures[] = {{"arabicPicture", {404, 240}, QApplication::palette().color(QPalette::Button)},
                    {"readingPicture", {384, 173}, Qt::white},
                    {"basmalaPicture", {366, 71}, Qt::white}};
    // Each box has a 2-pixel sunken panel frame around its picture.
    for (const auto& p : pictures) {
        auto* box = control<ui::PictureBox>(form, p.name);
        QVERIFY2(box, p.name);
        QCOMPARE(box->frameShape(), QFrame::Panel);
        QCOMPARE(box->frameShadow(), QFrame::Sunken);
        // A 2-pixel frame on each side adds 4 to each dimension, which the arabicPicture size
        // check below depends on.
        QCOMPARE(box->frameWidth(), 2);
        // picture() is the 1x image, so its size is in device-independent pixels.
        QCOMPARE(box->picture().size(), p.pictureSize);
        QCOMPARE(box->palette().color(QPalette::Window), p.background);
        QVERIFY(!box->accessibleName().isEmpty());
    }
    // arabicPicture fits its picture plus the frame.
    QCOMPARE(control<QWidget>(form, "arabicPicture")->size(), QSize(404 + 4, 240 + 4));
}

// Checks the help window's title, icon, colour and the settings of its text boxes, contact line
// and close button.
void TestWindows::helpWindow_appearance() {
    MainWindow* form = openMain();
    QVERIFY(form);
    HelpWindow* help = openHelp(form);
    QVERIFY(help);
    QCOMPARE(help->windowTitle(), QStringLiteral("Yardım"));
    // A null icon has cache key 0, so a non-zero key means an icon is set.
    QCOMPARE(help->windowIcon().cacheKey() != 0, true);
    // The help window uses the same icon sizes as the main window.
    QCOMPARE(help->windowIcon().availableSizes(), form->windowIcon().availableSizes());
    QCOMPARE(help->palette().color(QPalette::Window), QColor(255, 192, 255));
    QVERIFY(!help->parentWidget());
    QVERIFY(!help->isModal());

    const struct {
        const char* name;
        bool readOnly;
        bool framed;
    } boxes[] = {{"instructionsBox", true, true},
                 {"troubleBox", false, false},
                 {"readingRulesBox", true, true}};
    for (const auto& b : boxes) {
        auto* box = control<QPlainTextEdit>(help, b.name);
        QVERIFY2(box, b.name);
        QCOMPARE(box->isReadOnly(), b.readOnly);
        // Only troubleBox has no frame, since it sits over instructionsBox and must blend into it.
        QCOMPARE(box->frameShape() != QFrame::NoFrame, b.framed);
        // With both scroll bars off, all text must fit inside the boxes, which
        // helpTexts_fitTheirBoxes checks.
        QCOMPARE(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(box->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(box->wordWrapMode(), QTextOption::WordWrap);
        QCOMPARE(box->palette().color(QPalette::Base), QColor(255, 192, 255));
        verifyFontAsNamed(box, QStringLiteral("MS Sans Serif"), QFont::SansSerif);
        QCOMPARE(box->font().pointSizeF(), 8.25);
        QCOMPARE(box->font().weight(), QFont::Bold);
        // Read-only boxes must still let the keyboard select text, for copying.
        if (b.readOnly)
            QVERIFY(box->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    }
    // contactLine is read-only, framed and centred in the help window's pink.
    auto* contactLine = control<QLineEdit>(help, "contactLine");
    QVERIFY(contactLine);
    QVERIFY(contactLine->isReadOnly());
    QVERIFY(contactLine->hasFrame());
    QCOMPARE(contactLine->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QCOMPARE(contactLine->palette().color(QPalette::Base), QColor(255, 192, 255));

    // In the help window closeButton is the default button, unlike in the main window.
    auto* helpClose = control<QPushButton>(help, "closeButton");
    QVERIFY(helpClose);
    QCOMPARE(helpClose->text(), QStringLiteral("Kapat"));
    QVERIFY(helpClose->isDefault());

    // troubleBox lies inside instructionsBox and is stacked above it.
    auto* f1 = control<QWidget>(help, "instructionsBox");
    // Both boxes are direct children of the help window, so their geometries compare in the same
    // coordinates.
    auto* f2 = control<QWidget>(help, "troubleBox");
    QVERIFY(f1->geometry().contains(f2->geometry()));
    // Later siblings are painted above earlier ones, so troubleBox must come after instructionsBox
    // in the child list.
    const QObjectList& order = help->children();
    QVERIFY(order.indexOf(f2) > order.indexOf(f1));
    // The point under troubleBox's centre may hit its viewport child rather than the box itself,
    // so either one passes.
    QWidget* onTop = help->childAt(f2->geometry().center());
    QVERIFY(onTop == f2 || f2->isAncestorOf(onTop));
}

// Checks that a PictureBox copies its picture one to one from the inside corner of its frame,
// cutting it off when the box is too small.
void TestWindows::pictureBox_drawsUnscaledAndClipped() {
    // Each pixel gets its own colour, from x * 25 and y * 40, so any shift or scaling changes some
    // compared pixel.
    QImage image(10, 6, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor(x * 25, y * 40, 200));
    // The picture is saved into the test's temporary home and loaded by path.
    const QString path = m_dir->filePath(QStringLiteral("picture.png"));
    QVERIFY(image.save(path));

    QWidget host;
    const QColor background(10, 250, 10);
    // The two boxes share one host so one exposure shows both.
    ui::PictureBox small(QStringLiteral("small"), path, background, &host);
    ui::PictureBox large(QStringLiteral("large"), path, background, &host);
    // 10 by 6 plus a 2-pixel frame on each side gives 14 by 10.
    QCOMPARE(small.sizeForPicture(), QSize(14, 10));
    // 12 minus 4 leaves 8 columns and 8 minus 4 leaves 4 rows of the 10 by 6 picture visible.
    small.setGeometry(0, 0, 12, 8);   // inner 8 by 4: the picture is cut off
    large.setGeometry(20, 0, 20, 14); // inner 16 by 10: background shows beside it
    // The host must be exposed before grabbing, so the boxes have been laid out and painted at
    // least once.
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));

    // The picture starts at (2,2), just inside the frame, with no scaling.
    const QImage smallShot = small.grab().toImage();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            QCOMPARE(smallShot.pixelColor(2 + x, 2 + y), image.pixelColor(x, y));
    // The frame is drawn over what would be the picture's last rows and columns.
    QVERIFY(smallShot.pixelColor(10, 6) != image.pixelColor(8, 4));

    // The large box's inside runs from (2,2) to (17,11); the picture fills only its first 10
    // columns and 6 rows.
    const QImage largeShot = large.grab().toImage();
    // The picture's first and last pixels land at offsets 0 and 9,5 from the inside corner.
    QCOMPARE(largeShot.pixelColor(2, 2), image.pixelColor(0, 0));
    QCOMPARE(largeShot.pixelColor(2 + 9, 2 + 5), image.pixelColor(9, 5));
    // Column 2 + 10 is the first one right of the picture, and row 2 + 6 the first one below it,
    // so both show the box's background.
    QCOMPARE(largeShot.pixelColor(2 + 10, 2), background);
    QCOMPARE(largeShot.pixelColor(2, 2 + 6), background);
}

// Each row gives a box, the base name of its picture resource, the box's inside and the part of
// the picture it shows.
void TestWindows::pictureBoxes_drawPictureForScreen_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QSize>("inner");   // the box's inside, in device-independent pixels
    QTest::addColumn<QSize>("visible"); // the part of the picture it shows, likewise
    // arabicPicture's inside matches its picture exactly, so nothing is cut and no background
    // shows.
    QTest::newRow("arabicPicture") << "arabicPicture"
                                   << "arabic" << QSize(404, 240) << QSize(404, 240);
    // The transliteration leaves a strip 21 pixels wide to its right.
    QTest::newRow("readingPicture") << "readingPicture"
                                    << "transliteration" << QSize(405, 173) << QSize(384, 173);
    // The basmala loses its two bottom rows and leaves a strip 39 pixels wide.
    QTest::newRow("basmalaPicture") << "basmalaPicture"
                                    << "basmala" << QSize(405, 69) << QSize(366, 69);
}

// At a device pixel ratio of 1 each box shows its 1x picture pixel for pixel,
// at 2 its 2x picture pixel for pixel (ctest runs this at QT_SCALE_FACTOR=2
// too), with the same cut-offs in device-independent pixels.
void TestWindows::pictureBoxes_drawPictureForScreen() {
    // The row picks the box; the device pixel ratio picks 1x or 2x resources.
    QFETCH(QString, name);
    QFETCH(QString, picture);
    QFETCH(QSize, inner);
    QFETCH(QSize, visible);
    MainWindow* form = openMain();
    QVERIFY(form);
    // The test assumes the window's ratio is the screen's, which QT_SCALE_FACTOR sets when it is
    // present.
    const qreal ratio = form->devicePixelRatioF();
    // With QT_SCALE_FACTOR set, the ratio must be exactly that factor, so a run at 2 really tests
    // 2x drawing.
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        QCOMPARE(ratio, qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
    // Other ratios scale the picture and are covered by
    // pictureBox_betweenRatios_scalesDoubledDown.
    if (ratio != 1 && ratio != 2)
        QSKIP("pixel for pixel only at ratios of 1 and 2");
    // Only 1 or 2 reach here, so the cast loses nothing.
    const int scale = int(ratio);
    // The box's inside is measured in device-independent pixels, whatever the ratio.
    auto* box = control<ui::PictureBox>(form, qPrintable(name));
    QVERIFY(box);
    QCOMPARE(box->contentsRect().size(), inner);

    // For scale 2 the file is ":/" + picture + "@2x.jpg", for scale 1 ":/" + picture + ".jpg".
    const QString file = QStringLiteral(":/%1%2.jpg").arg(picture, scale == 2 ? "@2x" : "");
    // Converting to RGB32 gives pixel values that compare directly with the grabbed image's.
    const QImage source = QImage(file).convertToFormat(QImage::Format_RGB32);
    QVERIFY2(!source.isNull(), qPrintable(file));
    // The 2x resource must be exactly twice the 1x picture in each dimension.
    QCOMPARE(source.size(), box->picture().size() * scale);
    // The 1x picture is shown from its decoded copy where that lies in the
    // program, not decoded at start.
    const QResource decoded(QStringLiteral(":/%1.ppm").arg(picture));
    // The decoded resource has to exist and be stored uncompressed, or its bytes could not be used
    // in place.
    QVERIFY(decoded.isValid());
    QCOMPARE(decoded.compressionAlgorithm(), QResource::NoCompression);
    // The picture's pixel data lies strictly inside the resource's bytes, so the image reads that
    // memory instead of a separate decoded buffer.
    QVERIFY(box->picture().constBits() > decoded.data());
    QVERIFY(box->picture().constBits() < decoded.data() + decoded.size());

    // grab() renders at the device pixel ratio, so the shot has the box's size times scale in
    // device pixels.
    const QImage shot = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shot.size(), box->size() * scale);
    // The 2-pixel frame is 4 device pixels at a ratio of 2.
    const int frame = 2 * scale;
    // Compares every visible device pixel; QFAIL names the first wrong one, as a failed QCOMPARE
    // per pixel would flood the log.
    for (int y = 0; y < visible.height() * scale; ++y)
        for (int x = 0; x < visible.width() * scale; ++x)
            if (shot.pixel(frame + x, frame + y) != source.pixel(x, y))
                QFAIL(
                    qPrintable(QStringLiteral("%1 at device pixel %2,%3").arg(file).arg(x).arg(y)));
    // Beside and below the picture, the box's background.
    const QRgb background = box->palette().color(QPalette::Window).rgb();
    // Scans the strip right of the picture over the whole inner height: for readingPicture at
    // scale 2, columns 768 to 809 of rows 0 to 345.
    for (int y = 0; y < inner.height() * scale; ++y)
        for (int x = visible.width() * scale; x < inner.width() * scale; ++x)
            QCOMPARE(shot.pixel(frame + x, frame + y), background);
}

// Rows cover 1, the three fractional ratios and 2, so the cases at both ends are also tested.
void TestWindows::pictureBox_betweenRatios_scalesDoubledDown_data() {
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("1") << 1.0;
    QTest::newRow("1.25") << 1.25;
    QTest::newRow("1.5") << 1.5;
    QTest::newRow("1.75") << 1.75;
    QTest::newRow("2") << 2.0;
}

// 125 to 175 %: the 2x picture made smaller, smoothly, to the device pixels of
// the box's unchanged device-independent size; the 1x picture as it is at 1.
void TestWindows::pictureBox_betweenRatios_scalesDoubledDown() {
    // pictureForRatio is called directly, with no screen of that ratio needed.
    QFETCH(qreal, ratio);
    QWidget host;
    ui::PictureBox box(QStringLiteral("box"), QStringLiteral(":/arabic.jpg"), Qt::white, &host);
    // The returned image must carry the ratio asked for, so painting maps it to the same logical
    // size.
    const QImage shown = box.pictureForRatio(ratio);
    QCOMPARE(shown.devicePixelRatio(), ratio);
    // At 1 the very same 1x image comes back, shown by an equal cache key.
    if (ratio == 1) {
        QCOMPARE(shown.cacheKey(), box.picture().cacheKey());
        return;
    }
    // Device size is the 404 by 240 logical size times the ratio, rounded: 1.25 gives 505 by 300,
    // 1.5 606 by 360, 1.75 707 by 420, 2 808 by 480.
    const QSize device(qRound(404 * ratio), qRound(240 * ratio));
    QCOMPARE(shown.size(), device);
    // Device size divided by the ratio gives back 404 by 240 in every row.
    QCOMPARE(shown.deviceIndependentSize(), QSizeF(404, 240));
    // The expected image is built the same way: the 2x resource, smoothly scaled to the device
    // size except at exactly 2.
    QImage expected = QImage(QStringLiteral(":/arabic@2x.jpg"));
    // At 2 the 2x resource already has 808 by 480 pixels, so it is used as it is.
    if (ratio != 2)
        expected = expected.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The ratio is set before comparing, so the comparison covers the images' ratios as well as
    // their pixels.
    expected.setDevicePixelRatio(ratio);
    QCOMPARE(shown.convertToFormat(QImage::Format_RGB32),
             expected.convertToFormat(QImage::Format_RGB32));
}

// Checks that the main window opens centred on its screen's available area, within a pixel.
void TestWindows::mainWindow_centredOnScreen() {
    MainWindow* form = openMain();
    QVERIFY(form);
    // availableGeometry excludes areas such as taskbars, so centring uses the usable part of the
    // screen.
    const QRect screen = form->screen()->availableGeometry();
    // QRect::center rounds by integer division, so the two centres may differ by one pixel with
    // odd sizes.
    const QPoint offset = form->geometry().center() - screen.center();
    // A wider offset is reported with its x and y in the failure message.
    QVERIFY2(qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1,
             qPrintable(QStringLiteral("off by %1,%2").arg(offset.x()).arg(offset.y())));
}

// With no count file, the window starts at 0, writes that count to the file and focuses the count
// box.
void TestWindows::startup_showsSavedCount() {
    // A null array makes openMain write no file.
    MainWindow* form = openMain(QByteArray());
    QVERIFY(form);
    QCOMPARE(control<QLineEdit>(form, "countBox")->text(), QStringLiteral("0"));
    QCOMPARE(control<QLineEdit>(form, "authorLine")->text(), QStringLiteral("Orvelan"));
    // The file is created at startup, with a CRLF line end.
    QCOMPARE(readBytes(m_path), QByteArray("0\r\n"));
    // The count box has the focus so Enter counts straight away.
    QCOMPARE(QApplication::focusWidget(), control<QWidget>(form, "countBox"));
}

// A failed load leaves the count box empty, shows no message and still opens the window.
void TestWindows::startupFailure_opensWithEmptyCount() {
    // A folder where the count file belongs: the load fails without a message.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("dorvenya.txt")));
    // No content is written, so the folder stays in the file's place.
    MainWindow* form = openMain(QByteArray());
    QVERIFY(form);
    QVERIFY(form->isVisible());
    // An empty box, not "0", shows that no count was loaded.
    QCOMPARE(control<QLineEdit>(form, "countBox")->text(), QString());
    QCOMPARE(control<QLineEdit>(form, "authorLine")->text(), QStringLiteral("Orvelan"));
    // No message box of any kind was asked for.
    QVERIFY(m_boxes->calls.isEmpty());
}

// Rows give the first field, the count box text after one Enter and the file's bytes after it.
void TestWindows::longFirstField_keptWhole_data() {
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QString>("after"); // the count text after Enter
    QTest::addColumn<QByteArray>("fileAfter");
    // 40000 leading zeros still read as 4443, so Enter makes 4444.
    const QByteArray zeros(40000, '0');
    // maxFieldBytes - 4 zeros plus the 4 digits "4443" fill exactly maxFieldBytes bytes.
    const QByteArray longest = QByteArray(counter::countfile::maxFieldBytes - 4, '0') + "4443";
    // Reaching 4444 saves it plainly; the completion message comes only on the Enter after that.
    QTest::newRow("40000 zeros, then 4443") << zeros + "4443"
                                            << "4444" << QByteArray("4444\r\n");
    QTest::newRow("as long as a field may be") << longest << "4444" << QByteArray("4444\r\n");
    // A field with no number cannot count, so the box keeps all 40000 letters and the file is left
    // as it was.
    const QByteArray letters(40000, 'a');
    QTest::newRow("40000 letters: no number, kept")
        << letters << QString::fromLatin1(letters) << letters + "\r\n";
}

// The count text is never cut: a long first field shows whole, and counts
// (or fails) as the whole field.
void TestWindows::longFirstField_keptWhole() {
    // The box's text must match the field byte for byte, proving the field was neither cut nor
    // trimmed.
    QFETCH(QByteArray, field);
    QFETCH(QString, after);
    QFETCH(QByteArray, fileAfter);
    // The test adds the CRLF line end, so the field is the file's whole first line.
    MainWindow* form = openMain(field + "\r\n");
    QVERIFY(form);
    auto* countBox = control<QLineEdit>(form, "countBox");
    QCOMPARE(countBox->text().size(), field.size());
    QCOMPARE(countBox->text(), QString::fromLatin1(field));
    // Enter goes to the focused widget, which is the count box after startup.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(countBox->text(), after);
    QCOMPARE(readBytes(m_path), fileAfter);
    // An unchanged file means the count failed, which must show exactly one message; a saved count
    // shows none.
    QCOMPARE(m_boxes->calls.size(), fileAfter == field + "\r\n" ? 1 : 0);
}

// Enter counts from every main-window control except the reset, close and help buttons, which
// Enter presses instead.
void TestWindows::enter_counts_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::newRow("countBox") << "countBox" << int(Qt::Key_Return);
    QTest::newRow("authorLine") << "authorLine" << int(Qt::Key_Return);
    QTest::newRow("arabicPicture") << "arabicPicture" << int(Qt::Key_Return);
    QTest::newRow("readingPicture") << "readingPicture" << int(Qt::Key_Return);
    QTest::newRow("basmalaPicture") << "basmalaPicture" << int(Qt::Key_Return);
    QTest::newRow("sayButton") << "sayButton" << int(Qt::Key_Return);
    // Keypad Enter is its own key code and must count like Return.
    QTest::newRow("sayButton, keypad Enter") << "sayButton" << int(Qt::Key_Enter);
    QTest::newRow("countBox, keypad Enter") << "countBox" << int(Qt::Key_Enter);
}

// Two Enters take the count from 7 to 8 to 9, and each one is saved to the file.
void TestWindows::enter_counts() {
    QFETCH(QString, focus);
    QFETCH(int, key);
    MainWindow* form = openMain("7\r\n");
    QVERIFY(form);
    QWidget* target = form->findChild<QWidget*>(focus);
    QVERIFY(target);
    // Focus is set in code, and the next line checks that it took.
    target->setFocus();
    QCOMPARE(QApplication::focusWidget(), target);

    // key holds a Qt::Key stored as int, since the data column is int.
    QTest::keyClick(target, Qt::Key(key));
    QCOMPARE(control<QLineEdit>(form, "countBox")->text(), QStringLiteral("8"));
    // Each count is written to the file at once, not on exit.
    QCOMPARE(readBytes(m_path), QByteArray("8\r\n"));
    QTest::keyClick(target, Qt::Key(key));
    QCOMPARE(readBytes(m_path), QByteArray("9\r\n"));
    // Counting shows no message box.
    QVERIFY(m_boxes->calls.isEmpty());
}

// Rows give the button, the reset question's answer, the count shown after, and whether the help
// and main windows are open.
void TestWindows::enterOnFocusedButton_pressesIt_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<QString>("count");
    QTest::addColumn<bool>("helpOpen");
    QTest::addColumn<bool>("mainOpen");
    // Rows run in a main window whose file holds 7.
    QTest::newRow("Sil, answered Evet") << "resetButton" << true << "0" << false << true;
    QTest::newRow("Sil, answered Hayır") << "resetButton" << false << "7" << false << true;
    QTest::newRow("Yardım") << "helpButton" << false << "7" << true << true;
    QTest::newRow("Kapat") << "closeButton" << false << "7" << false << false;
}

// Enter on a focused non-default button presses that button instead of counting.
void TestWindows::enterOnFocusedButton_pressesIt() {
    QFETCH(QString, button);
    QFETCH(bool, answerYes);
    QFETCH(QString, count);
    QFETCH(bool, helpOpen);
    QFETCH(bool, mainOpen);
    // Set before opening, so the window sees the answer when it asks the question.
    m_boxes->answerYes = answerYes;
    MainWindow* form = openMain("7\r\n");
    QVERIFY(form);
    auto* target = form->findChild<QPushButton*>(button);
    QVERIFY(target);
    target->setFocus();
    QCOMPARE(QApplication::focusWidget(), target);

    // One Return, sent as a press and a release.
    QTest::keyClick(target, Qt::Key_Return);
    // Only the reset button asks; the question's kind, title and text are all fixed.
    if (button == QLatin1String("resetButton")) {
        QCOMPARE(m_boxes->calls.size(), 1);
        QCOMPARE(m_boxes->calls[0].kind, QStringLiteral("question"));
        QCOMPARE(m_boxes->calls[0].title, QStringLiteral("Dikkat!"));
        QCOMPARE(m_boxes->calls[0].text,
                 QStringLiteral("Sayıyı sıfırlamak istediğinizden eminmisiniz ?"));
    } else {
        QVERIFY(m_boxes->calls.isEmpty());
    }
    // The help button opens exactly one help window; the other buttons open none.
    QCOMPARE(helpWindows().size(), helpOpen ? 1 : 0);
    // Closing may be deferred, so QTRY_COMPARE retries; a destroyed window counts as closed.
    QTRY_COMPARE(!m_form.isNull() && m_form->isVisible(), mainOpen);
    // The text is checked only while the window still exists: 0 after a reset answered yes,
    // otherwise 7.
    if (mainOpen)
        QCOMPARE(control<QLineEdit>(form, "countBox")->text(), count);
    // No count is saved by any of these buttons.
    QCOMPARE(readBytes(m_path), QByteArray("7\r\n"));
}

// A held Enter counts once per hold: one hold on the count box and one on sayButton take the count
// from 7 to 9.
void TestWindows::heldEnter_countsOnce() {
    MainWindow* form = openMain("7\r\n");
    QVERIFY(form);
    QWidget* sayButton = control<QWidget>(form, "sayButton");
    sayButton->setFocus();
    QWidget* countBox = control<QWidget>(form, "countBox");
    // The same held-key sequence is played on each target in turn.
    for (QWidget* target : {countBox, sayButton}) {
        target->setFocus();
        // Each round's timestamps start from m_keyClock, which is advanced after the round so the
        // next round's times are later.
        const quint64 time = m_keyClock.now();
        // The first press is not marked as a repeat; it is the one that counts.
        sendKey(target, QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, false, time);
        // Ten repeat pairs, 33 ms apart from 500 ms on, are each marked as repeats and must not
        // count.
        for (int i = 0; i < 10; ++i) {
            sendKey(target, QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, true,
                    time + 500 + 33 * i);
            sendKey(target, QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, true,
                    time + 500 + 33 * i);
        }
        // The true release at 900 ms ends the hold, after the last repeat at 500 + 33 * 9 = 797
        // ms.
        sendKey(target, QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, false, time + 900);
        // 1000 ms covers this round's 900 ms of timestamps.
        m_keyClock.advance(1000);
    }
    // One count per hold: 7 + 2 = 9, saved as well.
    QCOMPARE(control<QLineEdit>(form, "countBox")->text(), QStringLiteral("9"));
    QCOMPARE(readBytes(m_path), QByteArray("9\r\n"));
}

// The same unmarked repeats are tried with the count box and with sayButton focused.
void TestWindows::heldEnter_unmarkedServerRepeats_countOnce_data() {
    QTest::addColumn<QString>("focus");
    QTest::newRow("countBox") << "countBox";
    QTest::newRow("sayButton") << "sayButton";
}

// An X server repeats a held key as a release and a press at one time, which
// Qt does not always mark as a repeat.
void TestWindows::heldEnter_unmarkedServerRepeats_countOnce() {
    // Shows that repeats without the repeat flag still count only once.
    QFETCH(QString, focus);
    MainWindow* form = openMain("7\r\n");
    QVERIFY(form);
    QWidget* target = form->findChild<QWidget*>(focus);
    QVERIFY(target);
    target->setFocus();
    // All times here are offsets from one m_keyClock reading.
    quint64 time = m_keyClock.now();
    sendKey(target, QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, false, time);
    // The first repeat comes 660 ms after the press, then every 40 ms.
    time += 660;
    // Each pair has a release and a press at the very same time, unmarked, as the comment above
    // describes.
    for (int i = 0; i < 10; ++i, time += 40) {
        sendKey(target, QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, false, time);
        sendKey(target, QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, false, time);
    }
    // The real release comes 15 ms after the last pair, so the key is up for the first time.
    sendKey(target, QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, false, time + 15);
    // The whole hold counted once: 7 becomes 8.
    QCOMPARE(control<QLineEdit>(form, "countBox")->text(), QStringLiteral("8"));
    // The next press after the key came up counts again.
    sendKey(target, QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, false, time + 200);
    // This press and release are 200 and 280 ms after the key came up, so they form a new press.
    sendKey(target, QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, false, time + 280);
    // The clock moves past the 1340 ms of timestamps used since the reading above.
    m_keyClock.advance(1400);
    // The new press counts: 8 becomes 9, and the file holds it.
    QCOMPARE(control<QLineEdit>(form, "countBox")->text(), QStringLiteral("9"));
    QCOMPARE(readBytes(m_path), QByteArray("9\r\n"));
}

// The Enter that reaches 4444 only counts; the Enter after it shows the completion message, resets
// the count to 0 and saves that.
void TestWindows::completion_showsMessageAndSavesZero() {
    MainWindow* form = openMain("4443\r\n");
    QVERIFY(form);
    // 4443 becomes 4444 without a message.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(control<QLineEdit>(form, "countBox")->text(), QStringLiteral("4444"));
    QVERIFY(m_boxes->calls.isEmpty());
    // At 4444 the next Enter shows one message instead of counting to 4445.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(m_boxes->calls.size(), 1);
    QCOMPARE(m_boxes->calls[0].kind, QStringLiteral("message"));
    QCOMPARE(m_boxes->calls[0].title, QStringLiteral("Dikkat!"));
    QCOMPARE(m_boxes->calls[0].text, QStringLiteral("4.444'ü tamamladınız. Allah kabul etsin:)"));
    // The reset to 0 is both shown and written.
    QCOMPARE(control<QLineEdit>(form, "countBox")->text(), QStringLiteral("0"));
    QCOMPARE(readBytes(m_path), QByteArray("0\r\n"));
}

// A count that fails is reported in a message box, leaves the file untouched, and lets the program
// keep going.
void TestWindows::countError_reportsAndGoesOn() {
    // "abc" has no number, so the first Enter cannot count.
    MainWindow* form = openMain("abc\r\n");
    QVERIFY(form);
    QCOMPARE(control<QLineEdit>(form, "countBox")->text(), QStringLiteral("abc"));
    // The count box has the focus, so this Enter tries to count.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(m_boxes->calls.size(), 1);
    QCOMPARE(m_boxes->calls[0].kind, QStringLiteral("message"));
    // The title comes from the runtime error reporter and the text names the bad content.
    QCOMPARE(m_boxes->calls[0].title, runtime::errorReportTitle());
    QVERIFY(m_boxes->calls[0].text.contains(QStringLiteral("abc")));
    // An error does not close the window.
    QVERIFY(form->isVisible());
    // The file keeps the bad content, as nothing new was counted.
    QCOMPARE(readBytes(m_path), QByteArray("abc\r\n"));

    // The program goes on: a reset answered Evet and the next count repair the file.
    m_boxes->answerYes = true;
    // A reset answered yes shows 0 without saving, as enterOnFocusedButton_pressesIt shows.
    control<QPushButton>(form, "resetButton")->click();
    // The next count goes from 0 to 1 and saves it, so the file is valid again.
    control<QPushButton>(form, "sayButton")->click();
    // The file now holds "1\r\n".
    QCOMPARE(readBytes(m_path), QByteArray("1\r\n"));
}

// Escape closes neither window from any focused control.
void TestWindows::escape_leavesBothWindowsOpen() {
    MainWindow* form = openMain("7\r\n");
    QVERIFY(form);
    QPointer<HelpWindow> help = openHelp(form);
    QVERIFY(help);
    // Every focusable help-window control gets one Escape.
    for (const char* name :
         {"instructionsBox", "troubleBox", "readingRulesBox", "contactLine", "closeButton"}) {
        QWidget* box = control<QWidget>(help, name);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Escape);
    }
    // The guarded pointer would be null had any Escape destroyed the help window.
    QVERIFY(help && help->isVisible());

    // The main window is activated before its keys, as keys go to the active window.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    // Escape is sent from main-window controls, counting ones included.
    for (const char* name :
         {"countBox", "sayButton", "resetButton", "arabicPicture", "authorLine"}) {
        QWidget* w = control<QWidget>(form, name);
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Escape);
    }
    // Runs any pending deleteLater, so a window scheduled for deletion would be gone before the
    // checks below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // m_form is null if the main window was destroyed.
    QVERIFY(m_form && m_form->isVisible());
    QVERIFY(help && help->isVisible());
    // Escape neither counts nor resets.
    QCOMPARE(control<QLineEdit>(form, "countBox")->text(), QStringLiteral("7"));
    QVERIFY(m_boxes->calls.isEmpty());
}

// Rows give the box, a key sequence to send and text to type; each row uses one of the two.
void TestWindows::readOnlyBoxes_ignoreEditing_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("typed");
    // Seven editing actions; typing has no key sequence, and the others type nothing.
    const struct {
        const char* name;
        QKeySequence keys;
        const char* typed;
    } actions[] = {{"typing", {}, "123"},
                   {"backspace", QKeySequence(Qt::Key_Backspace), ""},
                   {"delete", QKeySequence(Qt::Key_Delete), ""},
                   {"paste", QKeySequence(QKeySequence::Paste), ""},
                   {"cut", QKeySequence(QKeySequence::Cut), ""},
                   {"shift+insert", QKeySequence(Qt::SHIFT | Qt::Key_Insert), ""},
                   {"undo", QKeySequence(QKeySequence::Undo), ""}};
    // 4 boxes times 7 actions gives 28 rows, named like "countBox, paste".
    for (const char* box : {"countBox", "instructionsBox", "readingRulesBox", "contactLine"})
        for (const auto& a : actions)
            QTest::addRow("%s, %s", box, a.name) << box << a.keys << a.typed;
}

// The count box, and the help boxes other than troubleBox: the user can select and
// copy, but not change the text.
void TestWindows::readOnlyBoxes_ignoreEditing() {
    // Each editing action must leave a read-only box's text as it was, both with and without a
    // selection.
    QFETCH(QString, box);
    QFETCH(QKeySequence, keys);
    QFETCH(QString, typed);
    MainWindow* form = openMain("7\r\n");
    QVERIFY(form);
    QWidget* window = form;
    if (box != QLatin1String("countBox")) {
        window = openHelp(form);
        QVERIFY(window);
    }
    QWidget* target = window->findChild<QWidget*>(box);
    QVERIFY(target);
    // The count box and contactLine are line edits; the other boxes are plain text edits.
    auto* line = qobject_cast<QLineEdit*>(target);
    auto* multi = qobject_cast<QPlainTextEdit*>(target);
    QVERIFY(line || multi);
    // Reads the text from whichever kind of box target is.
    const auto text = [&] { return line ? line->text() : multi->toPlainText(); };
    const QString before = text();
    // An empty box would make "unchanged" prove nothing.
    QVERIFY(!before.isEmpty());

    // The clipboard holds text, so a paste would have something to insert.
    QApplication::clipboard()->setText(QStringLiteral("99"));
    target->setFocus();
    // The first pass puts the cursor at the end with no selection; the second selects all, so
    // backspace, delete and cut would have something to remove.
    for (const bool selectAll : {false, true}) {
        // end(false) moves the cursor to the end without selecting.
        if (line)
            selectAll ? line->selectAll() : line->end(false);
        else
            selectAll ? multi->selectAll() : multi->moveCursor(QTextCursor::End);
        // Only the typing row has text to type.
        if (!typed.isEmpty())
            QTest::keyClicks(target, typed);
        // Rows other than typing send their one key sequence.
        if (!keys.isEmpty())
            QTest::keySequence(target, keys);
        // The text must match the original after each pass.
        QCOMPARE(text(), before);
    }
    // Selecting and copying still work.
    line ? line->selectAll() : multi->selectAll();
    // Copy must still work on the read-only box.
    QTest::keySequence(target, QKeySequence::Copy);
    // Any paragraph separator in the expected text is mapped to '\n', so both line-break forms
    // compare as one.
    QCOMPARE(QApplication::clipboard()->text(),
             QString(before).replace(QChar::ParagraphSeparator, QLatin1Char('\n')));
}

// Follows one help window through showing, reuse, restore, closing and rebuilding, with the main
// window unaffected.
void TestWindows::helpWindow_lifecycle() {
    MainWindow* form = openMain("7\r\n");
    QVERIFY(form);
    QPointer<HelpWindow> help = openHelp(form);
    QVERIFY(help);
    // The help window opens with the focus in instructionsBox.
    QCOMPARE(QApplication::focusWidget(), control<QWidget>(help, "instructionsBox"));
    // The boxes join paragraphs with '\n', so the source texts' CRLFs are turned into '\n' before
    // comparing.
    QCOMPARE(control<QPlainTextEdit>(help, "instructionsBox")->toPlainText(),
             ui::help::usageText(counter::countfile::pathFromText(m_path))
                 .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // The reading rules and the contact line come straight from the help texts.
    QCOMPARE(control<QPlainTextEdit>(help, "readingRulesBox")->toPlainText(),
             ui::help::readingRulesText().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    QCOMPARE(control<QLineEdit>(help, "contactLine")->text(), ui::help::contactLine());
    // troubleBox is the only editable box, so it is the one used to tell a reused window from a
    // new one.
    auto* f2 = control<QPlainTextEdit>(help, "troubleBox");
    const QString original = f2->toPlainText();
    QCOMPARE(original, ui::help::troubleText());
    QVERIFY(form->isVisible());

    // What is typed into troubleBox stays while the window lives; a second click opens no second
    // window.
    f2->setFocus();
    // Typing at the end appends, so the expected text is the original plus the typed letters.
    f2->moveCursor(QTextCursor::End);
    QTest::keyClicks(f2, QStringLiteral("yazi"));
    QCOMPARE(f2->toPlainText(), original + QStringLiteral("yazi"));
    // The help button is on the main window, which must be active for a real click.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    // A second click must reuse the open help window.
    control<QPushButton>(form, "helpButton")->click();
    // Still one help window, and the same object as before.
    QCOMPARE(helpWindows().size(), 1);
    QCOMPARE(form->helpWindow(), help.data());
    QVERIFY(QTest::qWaitForWindowActive(help));
    QCOMPARE(f2->toPlainText(), original + QStringLiteral("yazi"));

    // A minimised help window is brought back by the same click.
    help->showMinimized();
    // Minimising is asynchronous on some platforms, so the state is polled.
    QTRY_VERIFY(help->isMinimized());
    // The same button click restores a minimised help window.
    control<QPushButton>(form, "helpButton")->click();
    QTRY_VERIFY(!help->isMinimized());
    QVERIFY(help->isVisible());
    QCOMPARE(f2->toPlainText(), original + QStringLiteral("yazi"));

    // closeButton closes and destroys it; the next show builds it anew.
    control<QPushButton>(help, "closeButton")->click();
    // The help window is destroyed, not just hidden, so the guarded pointer becomes null.
    QTRY_VERIFY(help.isNull());
    QVERIFY(helpWindows().isEmpty());
    QVERIFY(form->isVisible());
    // A new window shows the original trouble text, without the typed letters.
    help = openHelp(form);
    QVERIFY(help);
    QCOMPARE(control<QPlainTextEdit>(help, "troubleBox")->toPlainText(), original);
    QCOMPARE(QApplication::focusWidget(), control<QWidget>(help, "instructionsBox"));

    // The close box works the same way.
    help->close();
    // Closing by the window's close box also destroys it.
    QTRY_VERIFY(help.isNull());
    QVERIFY(m_form && m_form->isVisible());
    // Nothing in the help window touches the count file.
    QCOMPARE(readBytes(m_path), QByteArray("7\r\n"));
}

// Enter closes the help window from every focusable control, troubleBox included.
void TestWindows::helpWindow_enterCloses_data() {
    QTest::addColumn<QString>("focus");
    QTest::newRow("instructionsBox") << "instructionsBox";
    QTest::newRow("closeButton") << "closeButton";
    QTest::newRow("troubleBox") << "troubleBox";
    QTest::newRow("readingRulesBox") << "readingRulesBox";
    QTest::newRow("contactLine") << "contactLine";
}

// Enter closes the help window only on a full press and release, and never counts in the main
// window.
void TestWindows::helpWindow_enterCloses() {
    QFETCH(QString, focus);
    MainWindow* form = openMain("7\r\n");
    QVERIFY(form);
    QPointer<HelpWindow> help = openHelp(form);
    QVERIFY(help);
    QWidget* target = help->findChild<QWidget*>(focus);
    QVERIFY(target);
    target->setFocus();
    QCOMPARE(QApplication::focusWidget(), target);
    // The trouble text is taken before any key is sent.
    const QString f2Text = control<QPlainTextEdit>(help, "troubleBox")->toPlainText();

    // A held Enter's repeats and a release without a press here do nothing;
    // a press closes the window when it comes up, so that its release does
    // not fall to the main window.
    const quint64 time = m_keyClock.now();
    // A press marked as a repeat belongs to a hold that began elsewhere, so it must not close the
    // window.
    sendKey(target, QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, true, time);
    // A release without a press of its own must not close it either.
    sendKey(target, QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, false, time + 10);
    // The release would act once held back for a moment: it does not.
    QVERIFY(letTimersDueWithin(100));
    // After the timers due within 100 ms have run, the window is still open.
    QVERIFY(help && help->isVisible());
    // A real press alone does not close it; closing waits for the key to come up.
    sendKey(target, QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, false, time + 300);
    QVERIFY(help && help->isVisible());
    // The matching release 100 ms later closes the window.
    sendKey(target, QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, false, time + 400);
    // The clock moves past the 400 ms of timestamps used here.
    m_keyClock.advance(400);
    // Destruction may be deferred, so the guarded pointer is polled until it is null.
    QTRY_VERIFY(help.isNull());
    // Enter in the help window does not count.
    QCOMPARE(control<QLineEdit>(form, "countBox")->text(), QStringLiteral("7"));
    // The count and the file stay at 7: the closing Enter does not reach the main window.
    QCOMPARE(readBytes(m_path), QByteArray("7\r\n"));
    QVERIFY(!f2Text.contains(QLatin1Char('\n')));
}

// Rows give the box and how many blocks Ctrl+Enter should add.
void TestWindows::helpWindow_ctrlEnter_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("addedBlocks");
    QTest::newRow("troubleBox types a line break") << "troubleBox" << 1;
    QTest::newRow("read-only instructionsBox stays as it is") << "instructionsBox" << 0;
    QTest::newRow("read-only reading rules box stays as it is") << "readingRulesBox" << 0;
}

// Ctrl+Enter adds a line in the editable troubleBox, leaves read-only boxes alone, and never
// closes the window.
void TestWindows::helpWindow_ctrlEnter() {
    QFETCH(QString, box);
    QFETCH(int, addedBlocks);
    MainWindow* form = openMain("7\r\n");
    QVERIFY(form);
    QPointer<HelpWindow> help = openHelp(form);
    QVERIFY(help);
    auto* edit = help->findChild<QPlainTextEdit*>(box);
    QVERIFY(edit);
    edit->setFocus();
    // At the end of the text, a new line appears as a trailing '\n' in toPlainText.
    edit->moveCursor(QTextCursor::End);
    // Each paragraph is one block, so a new line shows as one more block.
    const int blocks = edit->blockCount();
    const QString text = edit->toPlainText();
    // Control changes Enter from "close the window" to a line break.
    QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(edit->blockCount(), blocks + addedBlocks);
    // For a read-only box, the text must also be unchanged character for character.
    if (addedBlocks == 0)
        QCOMPARE(edit->toPlainText(), text);
    else
        QCOMPARE(edit->toPlainText(), text + QLatin1Char('\n'));
    QVERIFY(help && help->isVisible());
    QCOMPARE(readBytes(m_path), QByteArray("7\r\n"));
}

// The help texts split into a fixed number of paragraphs, each starting with "- ", and the contact
// line is a fixed string.
void TestWindows::helpTexts_paragraphsAndContactLine() {
    const struct {
        QString text;
        int paragraphs;
    } boxes[] = {{ui::help::usageText(counter::countfile::pathFromText(m_path)), 5},
                 {ui::help::troubleText(), 1},
                 {ui::help::readingRulesText(), 6}};
    for (const auto& box : boxes) {
        // Paragraphs are separated by CRLF; a trailing CRLF would add an empty last item and fail
        // the count.
        const QStringList paragraphs = box.text.split(QStringLiteral("\r\n"));
        // The usage text has 5 paragraphs, the trouble text 1 and the reading rules 6.
        QCOMPARE(paragraphs.size(), box.paragraphs);
        for (const QString& p : paragraphs) {
            // QVERIFY2 prints the paragraph that lacks the leading dash.
            QVERIFY2(p.startsWith(QStringLiteral("- ")), qPrintable(p));
            // A lone CR or LF inside a paragraph would slip past the CRLF split, so it is checked
            // for directly.
            QVERIFY(!p.contains(QLatin1Char('\n')) && !p.contains(QLatin1Char('\r')));
        }
    }
    QVERIFY(ui::help::usageText(counter::countfile::pathFromText(m_path))
                .endsWith(QStringLiteral("kaydedip çıkın")));
    // The reading rules end with a trailing space, which is part of the expected text.
    QVERIFY(ui::help::readingRulesText().endsWith(QStringLiteral("gerekiyor. ")));
    // The contact line is compared with the whole fixed text, leading spaces included.
    QCOMPARE(ui::help::contactLine(),
             QStringLiteral("  İletişim için : https://orvelan.example  /  "
                            "mail: orvelan@orvelan.example 'a mesaj atabilirsiniz."));
}

// What a box shows of its text: the bottom of its last line, in the help
// window's coordinates, and whether every line keeps within the box's width.
struct ShownText {
    // The first pixel row below the last line of text, in window coordinates.
    int bottom = 0;
    // False once any laid-out line is wider than the room the box gives it.
    bool linesWithinWidth = true;
};

// Measures how a plain text box laid out its text, for the fit checks in helpTexts_fitTheirBoxes.
ShownText shownText(QPlainTextEdit* box) {
    ShownText shown;
    const QTextDocument* document = box->document();
    // Text has the viewport's width minus the document margin on each side.
    const qreal width = box->viewport()->width() - 2 * document->documentMargin();
    // Every block and every line is checked, since a word too long to wrap would exceed the width
    // on its own.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        // naturalTextWidth is the width the line's glyphs need, not the width the line was given.
        for (int i = 0; i < layout->lineCount(); ++i)
            if (layout->lineAt(i).naturalTextWidth() > width)
                shown.linesWithinWidth = false;
    }
    // A cursor at the end of the document marks the last line.
    QTextCursor end(box->document());
    end.movePosition(QTextCursor::End);
    // cursorRect is in viewport coordinates, hence the mapping to the window below.
    const QRect lastLine = box->cursorRect(end);
    // QRect's bottom is inclusive, so + 1 gives the first row below: a line from y 100 with height
    // 14 has bottom 113 and gives 114.
    shown.bottom = box->viewport()->mapTo(box->window(), lastLine.bottomLeft()).y() + 1;
    return shown;
}

// Rows come from the shared count-folder cases.
void TestWindows::helpTexts_nameCountFolder_data() {
    addCountFolderRows();
}

// The paragraph on editing the count file leads to the folder where it is.
void TestWindows::helpTexts_nameCountFolder() {
    // The usage text's last paragraph must show the folder the count file is in.
    QFETCH(QString, countFile);
    QFETCH(QByteArray, variable);
    QFETCH(QString, value);
    QFETCH(QString, paragraph);
    // The environment variable keeps its row value only for this test's run and is restored after.
    const ScopedVariable set(variable, value);
    // pathFromText turns the row's text into the count-file path the usage text uses.
    const QStringList paragraphs = ui::help::usageText(counter::countfile::pathFromText(countFile))
                                       .split(QStringLiteral("\r\n"));
    // The folder must not add or split paragraphs; the folder paragraph is the fifth, at index 4.
    QCOMPARE(paragraphs.size(), 5);
    QCOMPARE(paragraphs[4], paragraph);
}

// The same count-folder rows as helpTexts_nameCountFolder, so each folder name is checked for fit
// too.
void TestWindows::helpTexts_fitTheirBoxes_data() {
    addCountFolderRows();
}

// Every help text shows whole at the layout's font, whatever folder it
// names: instructionsBox's paragraphs above troubleBox, which covers instructionsBox's lower part,
// the others inside their own boxes, and the contact line on its one line.
void TestWindows::helpTexts_fitTheirBoxes() {
    // Each row's folder is named in the usage text, so a long folder name has to fit as well.
    QFETCH(QString, countFile);
    QFETCH(QByteArray, variable);
    QFETCH(QString, value);
    // The variable stays set while the help window builds its text.
    const ScopedVariable set(variable, value);
    // The help window is built directly on the row's count file, with no main window; cleanup
    // waits until it is gone.
    QPointer<HelpWindow> help = new HelpWindow(counter::countfile::pathFromText(countFile));
    // The window must be exposed so its boxes have their final sizes before text is measured.
    help->show();
    QVERIFY(QTest::qWaitForWindowExposed(help));
    // f1 and f2 are instructionsBox and troubleBox.
    auto* f1 = control<QPlainTextEdit>(help, "instructionsBox");
    auto* f2 = control<QPlainTextEdit>(help, "troubleBox");
    auto* readingRules = control<QPlainTextEdit>(help, "readingRulesBox");
    // Each box is paired with the lowest row in window coordinates its text may end at.
    const struct {
        QPlainTextEdit* box;
        // instructionsBox's text must end above troubleBox's top, since troubleBox covers the
        // box's lower part; the others must end within their own viewports.
        int limit; // the lowest bottom its text may have
    } boxes[] = {
        {f1, f2->geometry().top()},
        {f2, f2->viewport()->mapTo(help, QPoint(0, f2->viewport()->height())).y()},
        {readingRules,
         readingRules->viewport()->mapTo(help, QPoint(0, readingRules->viewport()->height())).y()},
    };
    // Checks every box for both height and width.
    for (const auto& b : boxes) {
        const ShownText shown = shownText(b.box);
        // The message names the box, where its text ends and how far it could go.
        QVERIFY2(shown.bottom <= b.limit,
                 qPrintable(QStringLiteral("%1: text ends at %2, room to %3")
                                .arg(b.box->objectName())
                                .arg(shown.bottom)
                                .arg(b.limit)));
        // A line wider than the box would be cut off, as horizontal scroll bars are off.
        QVERIFY2(shown.linesWithinWidth, qPrintable(b.box->objectName()));
    }

    // Centred text that fits starts right of where left-aligned text starts;
    // text too wide for the box starts at the same place either way.
    auto* contactLine = control<QLineEdit>(help, "contactLine");
    // Returns the x where the first character is drawn at the given alignment, from the cursor
    // rectangle at position 0.
    const auto firstCharacterLeft = [contactLine](Qt::Alignment alignment) {
        // AlignVCenter is kept so only the horizontal alignment changes between calls.
        contactLine->setAlignment(alignment | Qt::AlignVCenter);
        // The repaint makes the line edit lay its text out again at the new alignment before the
        // query.
        contactLine->repaint();
        return contactLine->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
    };
    // The cursor at position 0 puts the cursor rectangle at the first character.
    contactLine->setCursorPosition(0);
    // Left alignment gives the start position of text that is too wide to fit.
    const int leftAligned = firstCharacterLeft(Qt::AlignLeft);
    const int centred = firstCharacterLeft(Qt::AlignHCenter);
    // Only a line that fits moves right when centred; if they are equal, the line is too wide and
    // part of it is hidden.
    QVERIFY2(centred > leftAligned, "the contact line is cut off");
}

// Rows give the window and the focus order from its first focused control through each Tab, ending
// back at the start.
void TestWindows::tabOrder_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("order");
    // Ten names: the main window's nine controls in order, then countBox again, as Tab wraps
    // around.
    QTest::newRow("MainWindow") << "MainWindow"
                                << QStringList{"countBox",       "sayButton",     "resetButton",
                                               "closeButton",    "arabicPicture", "readingPicture",
                                               "basmalaPicture", "helpButton",    "authorLine",
                                               "countBox"};
    // In the help window Tab leaves troubleBox for readingRulesBox instead of typing a tab into
    // it.
    QTest::newRow("HelpWindow") << "HelpWindow"
                                << QStringList{"instructionsBox", "closeButton", "troubleBox",
                                               "readingRulesBox", "contactLine", "instructionsBox"};
}

// Tab moves the focus through each window's controls in a fixed order and wraps to the first.
void TestWindows::tabOrder() {
    QFETCH(QString, window);
    QFETCH(QStringList, order);
    // openWindow gives the main window, or the help window opened from it.
    QWidget* top = openWindow(window);
    QVERIFY(top);
    // The window opens with the first name in the list focused.
    QCOMPARE(QApplication::focusWidget()->objectName(), order.first());
    // The expected trouble text is the unchanged help text.
    const QString f2Text = ui::help::troubleText();
    // Starts at 1 since order[0] was checked above; each Tab must land on the next name.
    for (qsizetype i = 1; i < order.size(); ++i) {
        // Tab goes to whichever widget holds the focus now.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), order[i]);
    }
    // Tab moves the focus and types nothing into the boxes.
    if (window == QLatin1String("HelpWindow"))
        QCOMPARE(control<QPlainTextEdit>(top, "troubleBox")->toPlainText(), f2Text);
}

// Closing the main window while the help window is open leaves the program running until the help
// window closes too.
void TestWindows::closingMainWindow_keepsProgramUntilHelpCloses() {
    MainWindow* form = openMain("7\r\n");
    QVERIFY(form);
    // Filled in by the first timer callback, once the help window exists.
    QPointer<HelpWindow> help;
    bool runningWithHelpOnly = false;
    bool mainWindowGone = false;

    // A zero-delay single shot runs once the event loop below starts: it opens help and then
    // closes the main window with its own button.
    QTimer::singleShot(0, this, [&] {
        control<QPushButton>(form, "helpButton")->click();
        help = form->helpWindow();
        control<QPushButton>(form, "closeButton")->click();
    });
    // Once the main window is gone, the program still runs with the help window.
    QTimer poll;
    // Polls every 10 ms until the main window has been destroyed, then records whether help is
    // still shown and closes it.
    connect(&poll, &QTimer::timeout, this, [&] {
        // Main window still alive: keep polling.
        if (!m_form.isNull())
            return;
        // Stopped first so the check runs only once.
        poll.stop();
        mainWindowGone = true;
        // The guarded pointer is null if help was destroyed together with the main window.
        runningWithHelpOnly = help && help->isVisible();
        // Closing the help window should end the event loop, as it is the last window.
        if (help)
            control<QPushButton>(help, "closeButton")->click();
    });
    // The poll and the watchdog belong to this thread, so they run inside exec below.
    poll.start(10);
    // A single 60-second shot ends the loop with code 2 if it never ends on its own.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // exit(2) makes the QCOMPARE on exec's result fail instead of hanging the run.
    connect(&watchdog, &QTimer::timeout, this, [] { QCoreApplication::exit(2); });
    // Started before exec, so it counts from now.
    watchdog.start(60000);
    // Counts lastWindowClosed emissions, which must happen exactly once, after both windows are
    // gone.
    QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);

    // The real event loop ends only when the last window closes.
    QCOMPARE(QCoreApplication::exec(), 0);
    // The main window was gone before the loop ended.
    QVERIFY(mainWindowGone);
    QVERIFY(runningWithHelpOnly);
    // One emission means the program ended only after both windows had closed.
    QCOMPARE(lastClosed.size(), 1);
    // Closing through the close button leaves the count file as it was.
    QCOMPARE(readBytes(m_path), QByteArray("7\r\n"));
}

QTEST_MAIN(TestWindows)
#include "tst_windows.moc"
