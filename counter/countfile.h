#pragma once

#include <QString>
#ifdef Q_OS_WIN
#include <QSaveFile>
#endif

class QIODevice;

namespace counter {

// The count file: one line, the count text then CR LF. Every function takes
// its path; failures throw runtime::RuntimeErrorException.
namespace countfile {

// Longest first field taken as a count; a longer one is no count and is not
// kept in memory.
inline constexpr qsizetype maxFieldBytes = 64 * 1024;

// True for a regular file, or a symbolic link to one. A folder, a dangling
// link, a fifo or a device of that name does not count.
bool exists(const QString& path);

// Creates the file holding "0" (the same atomic rewrite as a count).
void create(const QString& path);

// The first field: leading blanks skipped (and a UTF-8 byte order mark before
// them), up to the first comma, CR, LF or the end of the file. Bytes are
// decoded as UTF-8; invalid ones become U+FFFD. Throws at the end of the
// file before any field character (empty or blanks-only file).
QString readFirstField(const QString& path);
QString readFirstField(QIODevice& device, const QString& pathForErrors);

// An atomic rewrite in two steps, so that a file that cannot be opened fails
// before the caller changes anything and a failure while writing leaves the
// previous content in place.
class Rewrite {
public:
    explicit Rewrite(const QString& path);
    ~Rewrite();
    Rewrite(const Rewrite&) = delete;
    Rewrite& operator=(const Rewrite&) = delete;

    // Checks the path (no folder, not read-only) and opens the new content's
    // temporary file in the same folder.
    void open();
    // Writes text then CR LF, syncs it, puts it in place of the old file and
    // syncs the folder.
    void writeLineAndCommit(const QString& text);

private:
    QString m_path;
#ifdef Q_OS_WIN
    QSaveFile m_file;
#else
    // Drops the unfinished temporary file; the old count file stays.
    void discard();

    QByteArray m_target; // the file replaced: the count file, or what its link points to
    QByteArray m_temp;   // the new content, beside the target until it is renamed over it
    int m_fd = -1;
#endif
};

} // namespace countfile
} // namespace counter
