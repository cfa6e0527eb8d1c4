// Each failure of a save must reach the user as a Turkish error report and
// leave the previous count in the file. The cases run the count operation in
// countcli, so that they can run as another user, in a mount namespace of
// their own, under a file size limit or with the fault-injecting preload;
// they hold when the suite runs as root, which ignores permission bits.
#include "runtimeerror.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using runtime::ErrorNumber;

namespace {

constexpr int number(ErrorNumber n) {
    return static_cast<int>(n);
}

struct Run {
    int exitCode = -1;
    QStringList lines;
    QString errors;
};

Run run(const QString& program, const QStringList& args,
        const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    Run result;
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        result.errors = QStringLiteral("timed out");
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.lines =
        QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    result.errors = QString::fromUtf8(process.readAllStandardError());
    return result;
}

bool isRoot() {
    return geteuid() == 0;
}

bool commandWorks(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

class TestCountFailures : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void countFails_keepsPreviousCount_data();
    void countFails_keepsPreviousCount();
    void startupLoad_fails_isSilent_data();
    void startupLoad_fails_isSilent();
    void unreadableFile_readOnceReadable();
    void folderSyncFails_reportedWithNewCountInPlace_data();
    void folderSyncFails_reportedWithNewCountInPlace();
    void folderTakesNoNewFile_countsInPlace_data();
    void folderTakesNoNewFile_countsInPlace();
    void harmlessFaults_saveAsUsual_data();
    void harmlessFaults_saveAsUsual();
    void noUnnamedFiles_savesThroughNamedFile();
    void linkToNonUtf8Path_syncsRealFolder_data();
    void linkToNonUtf8Path_syncsRealFolder();
    void countFileNotMade_countSaysWhy_data();
    void countFileNotMade_countSaysWhy();

  private:
    QString prepare(const QString& kind);
    QStringList wrapped(const QString& kind, const QStringList& cli, QString* skipReason);

    QString m_cli;
    QScopedPointer<QTemporaryDir> m_dir;
    QString m_countFolder;   // holds the count file
    QStringList m_immutable; // paths to release in cleanup
};

void TestCountFailures::initTestCase() {
    QVERIFY2(QFileInfo::exists(QStringLiteral(COUNTCLI)), COUNTCLI);
    QVERIFY2(QFileInfo::exists(QStringLiteral(FAULTINJECT)), FAULTINJECT);
}

void TestCountFailures::init() {
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    // Open to an unprivileged user, who also needs a copy of countcli that
    // it can reach (the build folder may lie under a private home).
    QVERIFY(QFile::setPermissions(m_dir->path(), QFile::Permissions(0x7755)));
    m_cli = m_dir->filePath(QStringLiteral("countcli"));
    QVERIFY(QFile::copy(QStringLiteral(COUNTCLI), m_cli));
    QVERIFY(QFile::setPermissions(m_cli, QFile::Permissions(0x7755)));
    m_countFolder = m_dir->filePath(QStringLiteral("c"));
    QVERIFY(QDir().mkdir(m_countFolder));
    QVERIFY(QFile::setPermissions(m_countFolder, QFile::Permissions(0x7777)));
}

void TestCountFailures::cleanup() {
    for (const QString& path : std::as_const(m_immutable))
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path});
    m_immutable.clear();
    // A read-only folder must be writable again for the removal.
    QFile::setPermissions(m_countFolder, QFile::Permissions(0x7777));
}

// Sets up the count folder for one case; returns the count file's path.
QString TestCountFailures::prepare(const QString& kind) {
    const QString path = m_countFolder + QStringLiteral("/dorvenya.txt");
    if (kind == "folder") {
        QDir().mkdir(path);
        return path;
    }
    if (kind == "mount")
        return path; // made inside the namespace
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("41\r\n");
    file.close();
    if (kind.startsWith("readonly"))
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    else
        QFile::setPermissions(path, QFile::Permissions(0x6666));
    if (kind.endsWith("nonewfile"))
        QFile::setPermissions(m_countFolder, QFile::Permissions(0x5555));
    return path;
}

// The command line that runs countcli for one case, or empty with a reason.
QStringList TestCountFailures::wrapped(const QString& kind, const QStringList& cli,
                                       QString* skipReason) {
    const QString how = kind.section(':', 0, 0);
    if (how == "nobody") {
        if (!isRoot())
            return cli; // an ordinary user meets the permission bits already
        if (!commandWorks("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "test",
                                      "-x", m_cli})) {
            *skipReason =
                QStringLiteral("setpriv cannot run the test's copy of countcli as user 65534 "
                               "(no setpriv, or the temporary folder is out of its reach)");
            return {};
        }
        return QStringList{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"} + cli;
    }
    if (how == "immutable") {
        if (!isRoot()) {
            *skipReason = QStringLiteral("chattr +i needs root");
            return {};
        }
        const QString target =
            kind.section(':', 1) == "folder" ? m_countFolder : m_countFolder + "/dorvenya.txt";
        if (!commandWorks("chattr", {"+i", target})) {
            *skipReason =
                QStringLiteral("this file system has no immutable attribute (chattr +i failed)");
            return {};
        }
        m_immutable << target;
        return cli;
    }
    if (how == "fsize")
        return QStringList{"sh", "-c", "ulimit -f 0 && exec \"$@\"", "sh"} + cli;
    if (how == "fulldisk") {
        // A private mount namespace with a 16 KiB file system, filled up
        // before the count.
        const QString script =
            QStringLiteral("set -e; mount -t tmpfs -o size=16k tmpfs \"$1\"; printf '41\\r\\n' > "
                           "\"$1/dorvenya.txt\"; "
                           "cat /dev/zero > \"$1/filler\" 2>/dev/null || true; shift; exec \"$@\"");
        const QStringList inner = QStringList{"sh", "-c", script, "sh", m_countFolder} + cli;
        if (commandWorks("unshare", {"-Urm", "true"}))
            return QStringList{"unshare", "-Urm"} + inner;
        if (isRoot() && commandWorks("unshare", {"-m", "true"}))
            return QStringList{"unshare", "-m"} + inner;
        *skipReason =
            QStringLiteral("no private mount namespace (unshare -Urm and unshare -m fail)");
        return {};
    }
    return cli;
}

void TestCountFailures::countFails_keepsPreviousCount_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("fault"); // for the preload: call:errno
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("textChangesFirst");
    // The save goes through a named temporary file, as on a file system
    // without unnamed ones: an abandoned save could leave that one behind.
    QTest::addColumn<bool>("named");

    const int notRegular = number(ErrorNumber::CountFileNotRegular);
    const int readOnly = number(ErrorNumber::CountFileReadOnly);
    const int writeFailed = number(ErrorNumber::CountFileWriteFailed);

    // Fails when the file is opened: before the count text changes.
    QTest::newRow("folder in place") << "folder"
                                     << "plain"
                                     << "" << notRegular << false << false;
    QTest::newRow("read-only file") << "readonly"
                                    << "plain"
                                    << "" << readOnly << false << false;
    QTest::newRow("read-only file, as nobody") << "readonly"
                                               << "nobody"
                                               << "" << readOnly << false << false;
    QTest::newRow("immutable file") << "file"
                                    << "immutable:file"
                                    << "" << readOnly << false << false;
    // A read-only file in a folder that takes no new file is not rewritten in place either.
    QTest::newRow("read-only file, folder allows no new file, as nobody")
        << "readonly-nonewfile"
        << "nobody"
        << "" << readOnly << false << false;
    // These reach the temporary file: once unnamed, once named.
    for (const bool named : {false, true}) {
        const char* how = named ? ", named temporary file" : "";
        // Fails while writing or syncing: after the count text shows 42.
        QTest::addRow("disk fills up%s", how) << "mount"
                                              << "fulldisk"
                                              << "" << writeFailed << true << named;
        QTest::addRow("file size limit%s", how) << "file"
                                                << "fsize"
                                                << "" << writeFailed << true << named;
        QTest::addRow("write: I/O error%s", how) << "file"
                                                 << "plain"
                                                 << "write:EIO" << writeFailed << true << named;
        QTest::addRow("write: no space%s", how) << "file"
                                                << "plain"
                                                << "write:ENOSPC" << writeFailed << true << named;
        QTest::addRow("sync: I/O error%s", how) << "file"
                                                << "plain"
                                                << "fsync:EIO" << writeFailed << true << named;
    }
    // Rewritten in place: the faults of writing the count file itself.
    QTest::newRow("in place, write: I/O error") << "nonewfile"
                                                << "nobody"
                                                << "write:EIO" << writeFailed << true << false;
    QTest::newRow("in place, write: no space") << "nonewfile"
                                               << "nobody"
                                               << "write:ENOSPC" << writeFailed << true << false;
    QTest::newRow("in place, sync: I/O error") << "nonewfile"
                                               << "nobody"
                                               << "fsync:EIO" << writeFailed << true << false;
    QTest::newRow("in place, cut: I/O error") << "nonewfile"
                                              << "nobody"
                                              << "ftruncate:EIO" << writeFailed << true << false;
}

void TestCountFailures::countFails_keepsPreviousCount() {
    QFETCH(QString, setup);
    QFETCH(QString, kind);
    QFETCH(QString, fault);
    QFETCH(int, error);
    QFETCH(bool, textChangesFirst);
    QFETCH(bool, named);

    const QString path = prepare(setup);
    QString skipReason;
    const QStringList command =
        wrapped(kind, {m_cli, path, "tr_TR", "set=41", "count", "dump", "ls"}, &skipReason);
    if (command.isEmpty())
        QSKIP(qPrintable(skipReason));

    // Open to the unprivileged user too.
    const QString log = m_dir->filePath(QStringLiteral("faults.log"));
    {
        QFile logFile(log);
        QVERIFY(logFile.open(QIODevice::WriteOnly));
    }
    QVERIFY(QFile::setPermissions(log, QFile::Permissions(0x6666)));
    if (named)
        fault = QStringLiteral("tmpfile:EOPNOTSUPP") + (fault.isEmpty() ? QString() : ',' + fault);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!fault.isEmpty()) {
        env.insert("LD_PRELOAD", QStringLiteral(FAULTINJECT));
        env.insert("DORVENYA_FAULT", fault);
        env.insert("DORVENYA_FAULT_LOG", log);
        env.insert("DORVENYA_FAULT_DIR", QFileInfo(m_countFolder).canonicalFilePath());
        // AddressSanitizer wants to be first in the list; the preload only
        // wraps three calls and does not mind.
        QString asan = env.value("ASAN_OPTIONS");
        env.insert("ASAN_OPTIONS", asan + (asan.isEmpty() ? "" : ":") + "verify_asan_link_order=0");
    }
    const Run result = run(command.first(), command.mid(1), env);
    const QString output = result.lines.join('\n');
    QVERIFY2(result.exitCode == 0, qPrintable(output + '\n' + result.errors));

    QStringList expected{"text:41"};
    if (textChangesFirst)
        expected << "text:42";
    QVERIFY2(result.lines.size() == expected.size() + 3, qPrintable(output));
    QCOMPARE(result.lines.mid(0, expected.size()), expected);
    const QString report = result.lines.at(expected.size());
    QVERIFY2(report.startsWith(QStringLiteral("report:%1:").arg(error)), qPrintable(output));
    // The report is the user's only clue: Turkish words and the file's path.
    QVERIFY2(report.contains(QStringLiteral("Sayaç dosyası")) ||
                 report.contains(QStringLiteral("sayaç dosyasına")),
             qPrintable(report));
    QVERIFY2(report.contains(QStringLiteral("dorvenya.txt")), qPrintable(report));

    const QString file = result.lines.at(result.lines.size() - 2);
    if (setup == "folder") {
        QCOMPARE(file, QStringLiteral("file:<unreadable>"));
        QVERIFY(QFileInfo(path).isDir());
    } else {
        QCOMPARE(file, QStringLiteral("file:41\\r\\n"));
    }
    // Nothing but the count file is left in its folder (and the filler that
    // made the disk full), seen from where the count ran.
    QCOMPARE(result.lines.last(), setup == "mount" ? QStringLiteral("ls:dorvenya.txt/filler")
                                                   : QStringLiteral("ls:dorvenya.txt"));
    if (setup != "mount") {
        QCOMPARE(
            QDir(m_countFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{"dorvenya.txt"});
    }
    // Under "ulimit -f 0" the preload cannot write its note either.
    if (named && kind != "fsize") {
        QFile faults(log);
        QVERIFY(faults.open(QIODevice::ReadOnly));
        QVERIFY2(faults.readAll().contains("tmpfile"), "the save never tried an unnamed file");
    }
}

// The start-up load shows no message and leaves the count text empty when
// it cannot create or read the count file; a file it could not read stays.
void TestCountFailures::startupLoad_fails_isSilent_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("fileAfter");
    QTest::newRow("folder allows no new file") << "nonewfile-empty"
                                               << "file:<unreadable>";
    QTest::newRow("file not readable") << "unreadable"
                                       << "file:41\\r\\n";
}

void TestCountFailures::startupLoad_fails_isSilent() {
    QFETCH(QString, setup);
    QFETCH(QString, fileAfter);
    const QString path = m_countFolder + "/dorvenya.txt";
    if (setup == "unreadable") {
        prepare("file");
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    } else {
        QVERIFY(QFile::setPermissions(m_countFolder, QFile::Permissions(0x5555)));
    }
    QString skipReason;
    const QStringList command = wrapped("nobody", {m_cli, path, "tr_TR", "load"}, &skipReason);
    if (command.isEmpty())
        QSKIP(qPrintable(skipReason));
    const Run result = run(command.first(), command.mid(1));
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.lines, QStringList{"text:"});
    // Looked at as the suite's own user, who may read it.
    const Run after = run(m_cli, {path, "tr_TR", "dump"});
    QCOMPARE(after.lines, QStringList{fileAfter});
}

// A count file the user may not read is also one the program may not
// replace. The press reads it again and says why it cannot, without advising
// a reset; a reset on the empty box changes nothing of that. Once readable the
// press reads it and the save refuses the read-only file; once writable the
// count goes on from the file's own count.
void TestCountFailures::unreadableFile_readOnceReadable() {
    const QString path = prepare("file");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("2000\r\n");
    }
    QVERIFY(QFile::setPermissions(path, QFile::Permissions()));
    QString skipReason;
    const QStringList command = wrapped("nobody",
                                        {m_cli, path, "tr_TR", "load", "count", "yes", "count",
                                         "pause", "count", "pause", "count", "dump"},
                                        &skipReason);
    if (command.isEmpty())
        QSKIP(qPrintable(skipReason));

    QProcess process;
    process.start(command.first(), command.mid(1));
    QVERIFY(process.waitForStarted(10000));
    const auto linesUntilPaused = [&process] {
        QStringList lines;
        while (lines.isEmpty() ||
               (lines.last() != "paused" && process.state() != QProcess::NotRunning)) {
            if (!process.canReadLine() && !process.waitForReadyRead(30000))
                break;
            while (process.canReadLine())
                lines << QString::fromUtf8(process.readLine()).trimmed();
        }
        return lines;
    };
    const auto numbersOf = [](QStringList lines) {
        for (QString& line : lines)
            if (line.startsWith(QStringLiteral("report:")))
                line = line.section(':', 0, 1);
        return lines;
    };
    const QString noPermission =
        QStringLiteral("report:%1").arg(number(ErrorNumber::CountFileUnreadNoPermission));

    QStringList lines = linesUntilPaused();
    QCOMPARE(numbersOf(lines),
             (QStringList{"text:", noPermission, "text:0", noPermission, "paused"}));
    const QString report = lines.at(1);
    QVERIFY2(report.contains(QStringLiteral("okuma izniniz yok")) && report.contains(path) &&
                 !report.contains(QStringLiteral("Sil")),
             qPrintable(report));

    QVERIFY(QFile::setPermissions(path, QFile::Permissions(0x4444)));
    QCOMPARE(run(m_cli, {path, "tr_TR", "dump"}).lines, QStringList{"file:2000\\r\\n"});
    process.write("\n");
    lines = linesUntilPaused();
    QCOMPARE(numbersOf(lines),
             (QStringList{"text:2000",
                          QStringLiteral("report:%1").arg(number(ErrorNumber::CountFileReadOnly)),
                          "paused"}));

    QVERIFY(QFile::setPermissions(path, QFile::Permissions(0x6666)));
    process.write("\n");
    QVERIFY(process.waitForFinished(30000));
    lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines, (QStringList{"text:2001", "file:2001\\r\\n"}));
    QCOMPARE(process.exitCode(), 0);
}

void TestCountFailures::folderSyncFails_reportedWithNewCountInPlace_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("fault");
    QTest::newRow("the folder's sync after the rename") << "file"
                                                        << "plain"
                                                        << "dirsync:EIO";
    // In place the last sync, after the file was cut to the new line, stands for it.
    QTest::newRow("in place, the sync after the cut") << "nonewfile"
                                                      << "nobody"
                                                      << "fsync2:EIO";
}

// The new count is in the file but may not survive a power cut: the user
// hears of it, the report does not claim the old count was kept, and closing
// asks nothing about a count that is in the file.
void TestCountFailures::folderSyncFails_reportedWithNewCountInPlace() {
    QFETCH(QString, setup);
    QFETCH(QString, kind);
    QFETCH(QString, fault);
    const QString path = prepare(setup);
    QString skipReason;
    const QStringList command =
        wrapped(kind, {m_cli, path, "tr_TR", "set=41", "count", "close", "dump"}, &skipReason);
    if (command.isEmpty())
        QSKIP(qPrintable(skipReason));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LD_PRELOAD", QStringLiteral(FAULTINJECT));
    env.insert("DORVENYA_FAULT", fault);
    env.insert("DORVENYA_FAULT_DIR", QFileInfo(m_countFolder).canonicalFilePath());
    QString asan = env.value("ASAN_OPTIONS");
    env.insert("ASAN_OPTIONS", asan + (asan.isEmpty() ? "" : ":") + "verify_asan_link_order=0");
    const Run result = run(command.first(), command.mid(1), env);
    const QString output = result.lines.join('\n');
    QVERIFY2(result.lines.size() == 5, qPrintable(output + '\n' + result.errors));
    QCOMPARE(result.lines.at(1), QStringLiteral("text:42"));
    QVERIFY2(result.lines.at(2).startsWith(
                 QStringLiteral("report:%1:").arg(number(ErrorNumber::CountFileFolderSyncFailed))),
             qPrintable(output));
    QVERIFY2(!result.lines.at(2).contains(QStringLiteral("önceki sayıyı koruyor")),
             qPrintable(output));
    // The count is in the file: closing asks nothing about it.
    QCOMPARE(result.lines.at(3), QStringLiteral("closes"));
    QCOMPARE(result.lines.at(4), QStringLiteral("file:42\\r\\n"));
}

// A count file that may be written, in a folder that takes no new file: each
// press rewrites it in place, and nothing else is left in the folder.
void TestCountFailures::folderTakesNoNewFile_countsInPlace_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("named"); // as on a file system without unnamed files
    for (const bool named : {false, true}) {
        const char* how = named ? ", named temporary file" : "";
        QTest::addRow("folder allows no new file, as nobody%s", how) << "nonewfile"
                                                                     << "nobody" << named;
        QTest::addRow("immutable folder%s", how) << "file"
                                                 << "immutable:folder" << named;
    }
}

void TestCountFailures::folderTakesNoNewFile_countsInPlace() {
    QFETCH(QString, setup);
    QFETCH(QString, kind);
    QFETCH(bool, named);
    const QString path = prepare(setup);
    QString skipReason;
    const QStringList command = wrapped(
        kind, {m_cli, path, "tr_TR", "load", "count", "count", "set=4444", "count", "dump", "ls"},
        &skipReason);
    if (command.isEmpty())
        QSKIP(qPrintable(skipReason));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (named) {
        env.insert("LD_PRELOAD", QStringLiteral(FAULTINJECT));
        env.insert("DORVENYA_FAULT", "tmpfile:EOPNOTSUPP");
        env.insert("DORVENYA_FAULT_DIR", QFileInfo(m_countFolder).canonicalFilePath());
        QString asan = env.value("ASAN_OPTIONS");
        env.insert("ASAN_OPTIONS", asan + (asan.isEmpty() ? "" : ":") + "verify_asan_link_order=0");
    }
    const Run result = run(command.first(), command.mid(1), env);
    // The completion's "0" is shorter than 4444: its surplus is cut off.
    QCOMPARE(result.lines, (QStringList{"text:41", "text:42", "text:43", "text:4444", "completion",
                                        "text:0", "file:0\\r\\n", "ls:dorvenya.txt"}));
    QCOMPARE(QDir(m_countFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"dorvenya.txt"});
}

// What the system answers without harm to the count: a file system that
// cannot sync a folder, a signal that interrupts a write. The save goes
// through and nobody is told of a failure.
void TestCountFailures::harmlessFaults_saveAsUsual_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("folder sync: not supported (EINVAL)") << "dirsync:EINVAL";
    QTest::newRow("folder sync: not supported (ENOTSUP)") << "dirsync:ENOTSUP";
    QTest::newRow("write interrupted once by a signal") << "write:EINTR";
    QTest::newRow("write interrupted once, named temporary file")
        << "tmpfile:EOPNOTSUPP,write:EINTR";
}

void TestCountFailures::harmlessFaults_saveAsUsual() {
    QFETCH(QString, fault);
    const QString path = prepare("file");
    const QString log = m_dir->filePath(QStringLiteral("faults.log"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LD_PRELOAD", QStringLiteral(FAULTINJECT));
    env.insert("DORVENYA_FAULT", fault);
    env.insert("DORVENYA_FAULT_DIR", QFileInfo(m_countFolder).canonicalFilePath());
    env.insert("DORVENYA_FAULT_LOG", log);
    QString asan = env.value("ASAN_OPTIONS");
    env.insert("ASAN_OPTIONS", asan + (asan.isEmpty() ? "" : ":") + "verify_asan_link_order=0");
    const Run result = run(m_cli, {path, "tr_TR", "set=41", "count", "dump"}, env);
    QCOMPARE(result.lines, (QStringList{"text:41", "text:42", "file:42\\r\\n"}));

    // The save met the fault and went on.
    QFile faults(log);
    QVERIFY2(faults.open(QIODevice::ReadOnly), "the fault was never made");
    const QByteArray made = faults.readAll();
    QVERIFY2(made.contains(fault.contains("dirsync") ? "dirsync" : "write"), made.constData());
    QCOMPARE(QDir(m_countFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"dorvenya.txt"});
}

// A file system without unnamed files: the save goes through a named
// temporary file, and leaves nothing else behind.
void TestCountFailures::noUnnamedFiles_savesThroughNamedFile() {
    const QString path = prepare("file");
    const QString log = m_dir->filePath(QStringLiteral("faults.log"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LD_PRELOAD", QStringLiteral(FAULTINJECT));
    env.insert("DORVENYA_FAULT", "tmpfile:EOPNOTSUPP");
    env.insert("DORVENYA_FAULT_DIR", QFileInfo(m_countFolder).canonicalFilePath());
    env.insert("DORVENYA_FAULT_LOG", log);
    QString asan = env.value("ASAN_OPTIONS");
    env.insert("ASAN_OPTIONS", asan + (asan.isEmpty() ? "" : ":") + "verify_asan_link_order=0");
    const Run result = run(m_cli, {path, "tr_TR", "set=41", "count", "count", "dump"}, env);
    const QString output = result.lines.join('\n');
    QCOMPARE(result.lines, (QStringList{"text:41", "text:42", "text:43", "file:43\\r\\n"}));

    QFile faults(log);
    QVERIFY2(faults.open(QIODevice::ReadOnly), "the unnamed file was never refused");
    QVERIFY2(faults.readAll().contains("tmpfile"), qPrintable(output));
    QCOMPARE(QDir(m_countFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"dorvenya.txt"});
}

void TestCountFailures::linkToNonUtf8Path_syncsRealFolder_data() {
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("saved, no error")
        << QByteArray() << QStringList{"text:41", "text:42", "file:42\\r\\n"};
    // The failing sync is seen only if the save syncs that very folder.
    QTest::newRow("that folder's sync fails")
        << QByteArray("dirsync:EIO")
        << QStringList{
               "text:41", "text:42",
               QStringLiteral("report:%1").arg(number(ErrorNumber::CountFileFolderSyncFailed)),
               "file:42\\r\\n"};
}

// The count file is a link to a path that is not valid UTF-8. Bytes that no
// text can hold reach the preload only through this process's own
// environment, which QProcess hands on unchanged.
void TestCountFailures::linkToNonUtf8Path_syncsRealFolder() {
    QFETCH(QByteArray, fault);
    QFETCH(QStringList, expected);
    const QByteArray folder =
        QFile::encodeName(QFileInfo(m_countFolder).canonicalFilePath()) + "/eski-saya\xe7";
    QCOMPARE(::mkdir(folder.constData(), 0777), 0);
    const QByteArray real = folder + "/dorvenya.txt";
    // QTemporaryDir cannot remove names it cannot decode.
    const auto removeFolder = qScopeGuard([&] {
        ::unlink(real.constData());
        ::rmdir(folder.constData());
    });
    QCOMPARE(
        ::symlink(real.constData(), QFile::encodeName(m_countFolder + "/dorvenya.txt").constData()),
        0);
    {
        const int fd = ::open(real.constData(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "41\r\n", 4), ssize_t(4));
        ::close(fd);
    }

    const QByteArray asan = qgetenv("ASAN_OPTIONS");
    qputenv("LD_PRELOAD", FAULTINJECT);
    qputenv("DORVENYA_FAULT", fault);
    qputenv("DORVENYA_FAULT_DIR", folder);
    qputenv("ASAN_OPTIONS", asan + (asan.isEmpty() ? "" : ":") + "verify_asan_link_order=0");
    QProcess process;
    process.start(m_cli, {m_countFolder + "/dorvenya.txt", "tr_TR", "set=41", "count", "dump"});
    const bool finished = process.waitForFinished(30000);
    qunsetenv("LD_PRELOAD");
    qunsetenv("DORVENYA_FAULT");
    qunsetenv("DORVENYA_FAULT_DIR");
    asan.isNull() ? qunsetenv("ASAN_OPTIONS") : qputenv("ASAN_OPTIONS", asan);
    QVERIFY(finished);
    QStringList lines =
        QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // The report's number is what matters here; its words are tested above.
    for (QString& line : lines)
        if (line.startsWith(QStringLiteral("report:")))
            line = line.section(':', 0, 1);
    QCOMPARE(lines, expected);
}

void TestCountFailures::countFileNotMade_countSaysWhy_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("reason");
    QTest::newRow("read-only home") << "readonly"
                                    << "dosya sistemi salt okunur";
    QTest::newRow("a home that takes no new file, as nobody") << "nobody"
                                                              << "erişim izni yok";
    QTest::newRow("a full disk") << "full"
                                 << "diskte yer kalmadı";
}

// A start that cannot make the count file opens with an empty box; the next
// count says which folder takes no new file and why, not that the box is
// empty, and leaves nothing there.
void TestCountFailures::countFileNotMade_countSaysWhy() {
    QFETCH(QString, how);
    QFETCH(QString, reason);
    const QString path = m_countFolder + QStringLiteral("/dorvenya.txt");
    const QStringList cli{m_cli, path, "tr_TR", "load", "count", "ls"};
    QStringList command;
    QString skipReason;
    if (how == "nobody") {
        QVERIFY(QFile::setPermissions(m_countFolder, QFile::Permissions(0x5555)));
        command = wrapped("nobody", cli, &skipReason);
    } else {
        // A file system of its own in a private mount namespace: read-only,
        // or 16 KiB filled up before the start.
        const QString mount =
            how == "readonly" ? QStringLiteral("mount -t tmpfs -o ro,size=16k tmpfs \"$1\"")
                              : QStringLiteral("mount -t tmpfs -o size=16k tmpfs \"$1\"; "
                                               "cat /dev/zero > \"$1/filler\" 2>/dev/null || true");
        const QStringList inner =
            QStringList{"sh", "-c", "set -e; " + mount + "; shift; exec \"$@\"", "sh",
                        m_countFolder} +
            cli;
        if (commandWorks("unshare", {"-Urm", "true"}))
            command = QStringList{"unshare", "-Urm"} + inner;
        else if (isRoot() && commandWorks("unshare", {"-m", "true"}))
            command = QStringList{"unshare", "-m"} + inner;
        else
            skipReason =
                QStringLiteral("no private mount namespace (unshare -Urm and unshare -m fail)");
    }
    if (command.isEmpty())
        QSKIP(qPrintable(skipReason));
    const Run result = run(command.first(), command.mid(1));
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.lines.value(0) == "text:", qPrintable(result.lines.join('\n') + result.errors));
    const QString report = result.lines.value(1);
    QVERIFY2(report.startsWith(
                 QStringLiteral("report:%1:").arg(number(ErrorNumber::CountFileNotCreated))),
             qPrintable(report));
    QVERIFY2(report.contains(m_countFolder) && report.contains(reason), qPrintable(report));
    QVERIFY2(!report.contains(QStringLiteral("boş")), qPrintable(report));
    // Nothing is left in the folder (the filler is the test's own).
    QCOMPARE(result.lines.mid(2).filter(QStringLiteral("dorvenya")), QStringList());
}

QTEST_GUILESS_MAIN(TestCountFailures)
#include "tst_countfailures.moc"
