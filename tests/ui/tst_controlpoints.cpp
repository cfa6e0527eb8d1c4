// The points the test scripts click (the build's controls.sh) are where the
// windows' controls are: each control's centre and each window's size, at
// scale 1, as the real windows lay them out.

#include "helpwindow.h"
#include "mainwindowfixture.h"

#include <QFile>
#include <QHash>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace {

// "layout_<names>=(X Y)" points and "layout_<names>_box=(X Y W H)" rectangles
// of the file, by their names; a point is kept as an empty rectangle there.
QHash<QString, QRect> readEntries(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot read ") + path;
        return {};
    }
    static const QRegularExpression point(
        QStringLiteral("^layout_(\\w+)=\\((-?\\d+) (-?\\d+)\\)$"));
    static const QRegularExpression box(
        QStringLiteral("^layout_(\\w+_box)=\\((-?\\d+) (-?\\d+) (\\d+) (\\d+)\\)$"));
    QHash<QString, QRect> entries;
    while (!file.atEnd()) {
        const QString text = QString::fromUtf8(file.readLine()).trimmed();
        if (text.isEmpty() || text.startsWith(QLatin1Char('#')))
            continue;
        if (const QRegularExpressionMatch m = box.match(text); m.hasMatch()) {
            entries.insert(m.captured(1), QRect(m.captured(2).toInt(), m.captured(3).toInt(),
                                                m.captured(4).toInt(), m.captured(5).toInt()));
            continue;
        }
        const QRegularExpressionMatch m = point.match(text);
        if (!m.hasMatch()) {
            *error = QStringLiteral("not a point nor a rectangle: ") + text;
            return {};
        }
        entries.insert(m.captured(1), QRect(m.captured(2).toInt(), m.captured(3).toInt(), 0, 0));
    }
    return entries;
}

QPoint centre(const QRect& r) {
    return {r.x() + r.width() / 2, r.y() + r.height() / 2};
}

} // namespace

class TestControlPoints : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void points_areTheControlsCentres();

  private:
    testsupport::MainWindowFixture m_main;
    std::unique_ptr<testsupport::TemporaryHome> m_dir;
};

void TestControlPoints::init() {
    m_dir = std::make_unique<testsupport::TemporaryHome>();
    QVERIFY(m_dir->isValid());
}

void TestControlPoints::cleanup() {
    QVERIFY(m_main.closeAll());
}

void TestControlPoints::points_areTheControlsCentres() {
    const QString path = qEnvironmentVariable("DORVENYA_CONTROLS");
    QVERIFY2(!path.isEmpty(), "DORVENYA_CONTROLS names no file");
    QString error;
    QHash<QString, QRect> points = readEntries(path, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    ui::MainWindow* main = m_main.open(m_dir->countFilePath(), "7\r\n");
    QVERIFY(main);
    main->findChild<QPushButton*>(QStringLiteral("helpButton"))->click();
    QVERIFY(main->helpWindow() && QTest::qWaitForWindowExposed(main->helpWindow()));

    for (QWidget* window :
         {static_cast<QWidget*>(main), static_cast<QWidget*>(main->helpWindow())}) {
        const QString name = window->objectName();
        // Its size as laid out: the window is not drawn smaller on this screen.
        QVERIFY2(points.contains(name), qPrintable(name));
        const QRect size = points.take(name);
        QCOMPARE(window->size(), QSize(size.x(), size.y()));
        const auto controls = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        int found = 0;
        for (const QWidget* control : controls) {
            if (control->isWindow() || control->objectName().isEmpty())
                continue;
            const QString key = name + QLatin1Char('_') + control->objectName();
            QVERIFY2(points.contains(key), qPrintable(QStringLiteral("no point for ") + key));
            QCOMPARE(points.take(key).topLeft(), centre(control->geometry()));
            QVERIFY2(points.contains(key + QStringLiteral("_box")),
                     qPrintable(QStringLiteral("no rectangle for ") + key));
            QCOMPARE(points.take(key + QStringLiteral("_box")), control->geometry());
            ++found;
        }
        QVERIFY(found > 0);
    }
    // Nothing in the file that no window has.
    QVERIFY2(points.isEmpty(), qPrintable(QStringList(points.keys()).join(QLatin1Char(' '))));
}

QTEST_MAIN(TestControlPoints)
#include "tst_controlpoints.moc"
