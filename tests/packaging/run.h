/*
 * Runs an external program to completion with a given environment and time limit, and returns
 * whether it started, its exit code and its UTF-8 decoded output.
 */
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Runs a command to its end and keeps what it printed, for the checks and
// for the failure message.
struct RunResult {
    bool started = false;
    int exitCode = -1;
    QString out;
    QString err;

    // A crash or timeout leaves exitCode at -1, so it fails here too.
    bool ok() const { return started && exitCode == 0; }
    QByteArray report() const { return (out + err).toUtf8(); }
};

inline RunResult run(const QString& program, const QStringList& args,
                     const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                     int timeoutMs = 300000) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    RunResult r;
    r.started = p.waitForStarted();
    if (!r.started) {
        r.err = p.errorString();
        return r;
    }
    // After a timeout the process is killed and reaped, its output is dropped, and err names the
    // program.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("timed out: ") + program;
        return r;
    }
    // A crash reports -1 rather than QProcess's exit code.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}
