#pragma once

#include "system.h"

#include <QString>

namespace instance {

// The lock beside the count file: a file held with the system's own lock on
// an open handle (an flock, or on Windows a byte range past the content),
// which a read-only handle can hold too. The system lets go of it when the
// process ends, however it ends: a file left behind is simply taken, with
// no age, content or removal to judge by.
class LockFile {
  public:
    enum class Take {
        Taken,        // held now, and it is the file at the path
        Held,         // another process holds it
        Moved,        // removed or replaced meanwhile: try again
        NotALockFile, // not a regular file (a link, a FIFO, a folder)
        CannotOpen,   // it exists, but this user cannot open it
        CannotMake,   // none exists and none can be made
    };

    LockFile(const QString& path, const Sharing& sharing);
    ~LockFile(); // lets go without removing
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    Take take();
    bool isHeld() const;
    // The held file is still the one at the path.
    bool stillAtPath() const;
    // Lets go; removes the file first where it is still the one at the path,
    // while it is held, so that no start can have taken it meanwhile.
    void release(bool removeFile);

  private:
    QString m_path;
    Sharing m_sharing;
    long long m_handle = -1;
};

} // namespace instance
