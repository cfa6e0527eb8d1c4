// What a start says where the guard keeps it from counting, or counts
// unguarded: shown in the program's own message box, naming the file the
// user can look for.
#include "claimtexts.h"
#include "keyboard.h"
#include "messageboxes.h"
#include "pathbreaks.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

class TestClaimTexts : public QObject {
    Q_OBJECT

  private slots:
    void shownTexts_nameWhatTheyTellOf_data();
    void shownTexts_nameWhatTheyTellOf();

  private:
    // As the program makes it, before any box.
    ui::Keyboard m_keyboard;
};

void TestClaimTexts::shownTexts_nameWhatTheyTellOf_data() {
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QStringList>("said");
    QTest::newRow("another user's program, its user known")
        << "other user"
        << "/srv/ortak/<b>dorvenya</b>.txt"
        << "ayşe" << QStringList{"başka bir kullanıcının (ayşe) oturumunda açık", "kaybolur"};
    QTest::newRow("another user's program, its user not known")
        << "other user"
        << "C:/dorvenya.txt" << QString()
        << QStringList{"başka bir kullanıcının oturumunda açık", "kaybolur"};
    QTest::newRow("a lock that cannot be taken")
        << "lock"
        << "/srv/ortak/.dorvenya.txt.~dorvenya-lock" << QString()
        << QStringList{"kilit dosyasını", "açamadı", "sayıyor"};
}

void TestClaimTexts::shownTexts_nameWhatTheyTellOf() {
    QFETCH(QString, which);
    QFETCH(QString, path);
    QFETCH(QString, user);
    QFETCH(QStringList, said);
    const QString text =
        which == "lock" ? ui::lockNotTakenText(path) : ui::otherUserText(path, user);
    QString shown;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        for (const QLabel* label : box->findChildren<QLabel*>())
            shown += ui::withoutPathBreaks(label->text()); // as a screen reader reads it
        QTest::keyClick(box, Qt::Key_Return);
    });
    ui::QtMessageBoxes().showMessage(nullptr, QStringLiteral("Dikkat!"), text);
    // As written, in the system's separators, never read as markup.
    QVERIFY2(shown.contains(QDir::toNativeSeparators(path)), qPrintable(shown));
    for (const QString& words : said)
        QVERIFY2(shown.contains(words), qPrintable(shown));
    // Never the words of a program that does not answer.
    QVERIFY2(!shown.contains(QStringLiteral("yanıt vermiyor")), qPrintable(shown));
}

QTEST_MAIN(TestClaimTexts)
#include "tst_claimtexts.moc"
