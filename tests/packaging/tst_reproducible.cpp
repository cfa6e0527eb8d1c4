// One commit gives the same Debian package wherever and whenever it is built:
// the source copied into another folder, of another name and depth, built
// there from scratch minutes after this build, and both packages compared
// byte for byte. Where they differ, the files that differ are named.

#include "run.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray sha256(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result().toHex();
}

// Every file and link under `root` by its relative path, with its content's
// hash and its mode and time as dpkg-deb laid them out.
QMap<QString, QByteArray> tree(const QString& root) {
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        files.insert(QDir(root).relativeFilePath(path),
                     (info.isFile() ? sha256(path) : QByteArray("dir")) + ' ' +
                         QByteArray::number(int(info.permissions()), 16) + ' ' +
                         QByteArray::number(info.lastModified().toSecsSinceEpoch()));
    }
    return files;
}

QString packageIn(const QString& buildDir, const QString& outDir, const QProcessEnvironment& env,
                  RunResult& r) {
    r = run(QStringLiteral(DORVENYA_CPACK_COMMAND),
            {QStringLiteral("--config"), buildDir + QStringLiteral("/CPackConfig.cmake"),
             QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), outDir},
            env);
    const QStringList debs = QDir(outDir).entryList({QStringLiteral("*.deb")}, QDir::Files);
    return debs.size() == 1 ? outDir + u'/' + debs.first() : QString();
}

} // namespace

class TestReproducible : public QObject {
    Q_OBJECT

  private slots:
    void debPackage_sameBytesFromAnotherFolder();
};

void TestReproducible::debPackage_sameBytesFromAnotherFolder() {
    QTemporaryDir work;
    QVERIFY(work.isValid());
    // Builders set no SOURCE_DATE_EPOCH of their own here: both builds take
    // the one this build was last configured with (the last commit's).
    QFile epochFile(QStringLiteral(DORVENYA_BINARY_DIR "/source-date-epoch"));
    QVERIFY(epochFile.open(QIODevice::ReadOnly));
    const QString epoch = QString::fromLatin1(epochFile.readAll().trimmed());
    QVERIFY2(!epoch.isEmpty(), "no SOURCE_DATE_EPOCH in the build folder");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SOURCE_DATE_EPOCH"), epoch);

    // This build's package files as of its last configuration (a no-op after a
    // full build): a new commit changes the clamp of the resources.
    RunResult r = run(QStringLiteral(DORVENYA_CMAKE_COMMAND),
                      {QStringLiteral("--build"), QStringLiteral(DORVENYA_BINARY_DIR),
                       QStringLiteral("--target"), QStringLiteral("dorvenya"),
                       QStringLiteral("desktop-icons"), QStringLiteral("package-docs")},
                      env, 25 * 60 * 1000);
    QVERIFY2(r.ok(), r.report());

    const QString copy = work.filePath(QStringLiteral("elsewhere/another-clone"));
    QVERIFY(QDir().mkpath(copy));
    // The tree as it is, uncommitted changes included; no build folders, no history.
    r = run(QStringLiteral("sh"),
            {QStringLiteral("-c"),
             QStringLiteral(
                 "tar -C \"$1\" --exclude=./build --exclude=./.git -cf - . | tar -C \"$2\" -xf -"),
             QStringLiteral("sh"), QStringLiteral(DORVENYA_SOURCE_DIR), copy});
    QVERIFY2(r.ok(), r.report());

    // The build of the package's files only; `cpack` builds nothing more.
    r = run(QStringLiteral(DORVENYA_CMAKE_COMMAND),
            {QStringLiteral("--preset"), QStringLiteral("default"), QStringLiteral("-S"), copy,
             QStringLiteral("-DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON")},
            env, 600000);
    QVERIFY2(r.ok(), r.report());
    const QString copyBuild = copy + QStringLiteral("/build/default");
    r = run(QStringLiteral(DORVENYA_CMAKE_COMMAND),
            {QStringLiteral("--build"), copyBuild, QStringLiteral("--target"),
             QStringLiteral("dorvenya"), QStringLiteral("desktop-icons"),
             QStringLiteral("package-docs")},
            env, 25 * 60 * 1000);
    QVERIFY2(r.ok(), r.report());

    QVERIFY(QDir().mkpath(work.filePath(QStringLiteral("here"))));
    QVERIFY(QDir().mkpath(work.filePath(QStringLiteral("there"))));
    const QString here = packageIn(QStringLiteral(DORVENYA_BINARY_DIR),
                                   work.filePath(QStringLiteral("here")), env, r);
    QVERIFY2(!here.isEmpty(), r.report());
    const QString there = packageIn(copyBuild, work.filePath(QStringLiteral("there")), env, r);
    QVERIFY2(!there.isEmpty(), r.report());
    qInfo("%s  %s", sha256(here).constData(), qPrintable(here));
    qInfo("%s  %s", sha256(there).constData(), qPrintable(there));
    if (sha256(here) == sha256(there))
        return;

    // Name what differs: the files, or else the archive around them.
    QStringList differing;
    for (const char* side : {"x-here", "x-there"}) {
        const RunResult x = run(QStringLiteral("dpkg-deb"),
                                {QStringLiteral("-R"),
                                 QLatin1String(side) == QLatin1String("x-here") ? here : there,
                                 work.filePath(QLatin1String(side))});
        QVERIFY2(x.ok(), x.report());
    }
    const auto a = tree(work.filePath(QStringLiteral("x-here")));
    const auto b = tree(work.filePath(QStringLiteral("x-there")));
    for (auto it = a.begin(); it != a.end(); ++it)
        if (b.value(it.key()) != it.value())
            differing.append(it.key());
    for (auto it = b.begin(); it != b.end(); ++it)
        if (!a.contains(it.key()))
            differing.append(it.key());
    QFAIL(qPrintable(QStringLiteral("the two packages differ; files: ") +
                     (differing.isEmpty() ? QStringLiteral("none (the archive itself)")
                                          : differing.join(u' '))));
}

QTEST_GUILESS_MAIN(TestReproducible)
#include "tst_reproducible.moc"
