#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

namespace instance {

// One program per count file. The first start on a count file holds a lock
// and listens on a local socket, both named after the file's full path; a
// second start finds the lock held, asks the holder through the socket to
// come forward and ends. A holder that was killed leaves a lock whose
// process is gone: the next start takes it over.
class OnlyProgram : public QObject {
    Q_OBJECT

  public:
    enum class Claim {
        Held,      // this program is the one for the count file
        Forwarded, // another runs on it and was asked to come forward
        NoAnswer,  // another runs on it but did not answer
        Unguarded, // no lock could be made (no temporary folder): runs alone
    };

    // countFilePath: the count file; waitMs: how long a second start waits
    // for the running program's answer.
    explicit OnlyProgram(const QString& countFilePath, int waitMs = 10000,
                         QObject* parent = nullptr);
    ~OnlyProgram() override;

    Claim claim();
    // Gives the count file up, for a later start to take.
    void release();

    // The name both the lock and the socket derive from.
    static QString keyFor(const QString& countFilePath);

  signals:
    // A second start on the same count file asked for the main window.
    void comeForwardRequested();

  private:
    bool listen();
    bool askHolderToComeForward(int waitMs, bool* noServer);

    QString m_key;
    int m_waitMs;
    QLockFile m_lock;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace instance
