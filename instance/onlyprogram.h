#pragma once

#include "lockfile.h"

#include <QFile>
#include <QObject>
#include <QString>
#include <QTimer>

#include <filesystem>
#include <memory>

class QFileSystemWatcher;

namespace instance {

// One program per count file. The first start on a count file holds a lock
// and watches a request file, both beside the file's real path, where every
// start on that file finds them whatever its environment or its user, as
// document editors keep a lock beside the document they have open. A second
// start of the same user finds the lock held, writes a byte to the request
// file and ends once the holder has emptied it, which the holder does as it
// comes forward; another user's start is told that the file is open in
// another session. The lock is held with the system's own lock on an open
// handle, which goes with the process however it ends: a lock that a killed
// program left is simply taken. Qt Core only: a local socket would map Qt
// Network and its libraries into every start.
class OnlyProgram : public QObject {
    Q_OBJECT

  public:
    enum class Claim {
        Held,      // this program is the one for the count file
        Forwarded, // another runs on it and was asked to come forward
        NoAnswer,  // another runs on it but did not answer
        OtherUser, // another user's program runs on it
        Unguarded, // no lock can be had beside the count file: runs alone
    };

    // How the holder learns of requests: from the system's file watch, or,
    // where that cannot be had, by looking at the request file on a timer.
    enum class Watch { Notify, Poll };

    // countFile: the count file; waitMs: how long a second start waits for
    // the running program's answer.
    explicit OnlyProgram(const std::filesystem::path& countFile, int waitMs = 10000,
                         Watch watch = Watch::Notify, QObject* parent = nullptr);
    ~OnlyProgram() override;

    Claim claim();
    // Gives the count file up, for a later start to take.
    void release();

    // The lock's and the request file's names, beside the count file's real
    // path; empty where it cannot be named.
    static QString lockFileFor(const std::filesystem::path& countFile);
    static QString requestFileFor(const std::filesystem::path& countFile);
    // The count file's real path (the shared file, not a user's link to it),
    // as the user may be told of it; empty where it cannot be named.
    QString realCountFile() const { return m_realCountFile; }
    // The folder that holds the guard's files, as the user may be told of it;
    // empty where they cannot be named.
    QString folder() const { return m_folder; }
    // Unguarded: the lock that exists but could not be taken; empty where no
    // lock file exists and none could be made.
    QString untakenLock() const { return m_untakenLock; }
    // OtherUser: that user's name, where it can be told.
    QString otherUser() const { return m_otherUser; }

  signals:
    // A second start on the same count file asked for the main window.
    void comeForwardRequested();

  private:
    Claim unguarded(bool lockExists);
    bool holderLives() const;
    void hold();
    void tend();
    void keepLock();
    void keepRequestFile();
    bool makeRequestFile(int tries);
    void watch(const QString& path);
    bool sendRequest();
    bool requestAnswered() const;

    int m_waitMs;
    bool m_poll;
    QString m_realCountFile;
    QString m_folder;
    QString m_lockPath;
    Sharing m_sharing;
    std::unique_ptr<LockFile> m_lock;
    QString m_requestPath;
    QFile m_requestFile; // the holder's, open while it runs
    bool m_tending = false;
    QString m_untakenLock;
    QString m_otherUser;
    std::unique_ptr<QFileSystemWatcher> m_watcher;
    QTimer m_tendTimer;
};

} // namespace instance
