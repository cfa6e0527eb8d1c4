#pragma once

#include <QFile>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QFileSystemWatcher;

namespace instance {

// One program per count file. The first start on a count file holds a lock
// and watches a request file, both named after the file's full path; a
// second start finds the lock held, writes a byte to the request file and
// ends once the holder has emptied it, which the holder does as it comes
// forward. A holder that was killed leaves a lock whose process is gone: the
// next start takes it over. Qt Core only: a local socket would map Qt
// Network and its libraries into every start.
class OnlyProgram : public QObject {
    Q_OBJECT

  public:
    enum class Claim {
        Held,      // this program is the one for the count file
        Forwarded, // another runs on it and was asked to come forward
        NoAnswer,  // another runs on it but did not answer
        Unguarded, // no lock could be made (no folder for it): runs alone
    };

    // countFilePath: the count file; waitMs: how long a second start waits
    // for the running program's answer.
    explicit OnlyProgram(const QString& countFilePath, int waitMs = 10000,
                         QObject* parent = nullptr);
    ~OnlyProgram() override;

    Claim claim();
    // Gives the count file up, for a later start to take.
    void release();

    // The name the lock and the request file derive from.
    static QString keyFor(const QString& countFilePath);

  signals:
    // A second start on the same count file asked for the main window.
    void comeForwardRequested();

  private:
    bool makeRequestFile();
    bool watchRequests();
    void answerRequests();
    bool sendRequest();
    bool requestAnswered() const;


    QString m_key;
    int m_waitMs;
    QString m_folder;
    QLockFile m_lock;
    QString m_requestPath;
    QFile m_requestFile; // the holder's, open while it holds the lock
    std::unique_ptr<QFileSystemWatcher> m_watcher;
};

} // namespace instance
