#pragma once

#include "runtimeerror.h"

#include <QString>

#include <filesystem>
#include <memory>

class QByteArray;
class QIODevice;

namespace counter {

// The count file: one line, the count text then CR LF. Every function takes
// its path as the system's own (bytes on Linux, so that a folder name that is
// no valid UTF-8 keeps its bytes; UTF-16 on Windows); failures throw
// runtime::RuntimeErrorException.
namespace countfile {

// The path as shown to the user, with the system's separators. Only for
// messages: on Linux, bytes that are no valid UTF-8 do not survive it.
QString displayPath(const std::filesystem::path& path);

// A path given as text (Qt's folders, a command line): as the system encodes
// file names.
std::filesystem::path pathFromText(const QString& text);

// Longest first field taken as a count; a longer one is no count and is not
// kept in memory.
inline constexpr qsizetype maxFieldBytes = 64 * 1024;

// True for a regular file, or a symbolic link to one. A folder, a dangling
// link, a fifo or a device of that name does not count, nor on Windows a
// hidden or system file.
bool exists(const std::filesystem::path& path);

// Creates the file holding "0" (the same atomic rewrite as a count). Never
// replaces what stands at the path, also what exists() does not count.
void create(const std::filesystem::path& path);

// Removes what saves killed between naming their temporary file and putting
// it in place left beside the count file (or beside the file its link points
// to): regular files named exactly as a save names them (see
// detail::temporaryName), owned by this user and last written more than
// leftoverAgeSeconds ago, so that a save still in flight, here or by another
// user on a shared drive, keeps its file. Failures are ignored.
inline constexpr int leftoverAgeSeconds = 60;
void removeLeftovers(const std::filesystem::path& path);

// The first field: leading blanks skipped, up to the first comma, CR, LF or
// the end of the file. A file that starts with a byte order mark is read in
// its encoding (UTF-8, UTF-16 in either byte order), as Windows editors save
// it; any other is read as UTF-8, invalid bytes becoming U+FFFD. Throws at
// the end of the file before any field character (empty or blanks-only
// file), for a field longer than maxFieldBytes, for a comma followed by a
// digit ("2,5", "1,250": one number to a person, not its first part), and,
// each with its own error, where another program holds the file or the user
// may not read it.
struct FirstField {
    QString text;
    // A digit stands in the file: in the field, or, where the field holds
    // none, after it (within maxFieldBytes more characters).
    bool digitsInFile = false;
};
FirstField readCount(const std::filesystem::path& path);
FirstField readCount(QIODevice& device, const QString& pathForErrors);
// The same, the field's text only.
QString readFirstField(const std::filesystem::path& path);
QString readFirstField(QIODevice& device, const QString& pathForErrors);

// The error for a count file whose marks keep it from use (read-only, and on
// Windows hidden or system): it names every mark the file has and says how
// to take them off on this system.
runtime::RuntimeError markedError(runtime::ErrorNumber number, const std::filesystem::path& path);

// Where the count file is a writable file whose folder takes no new file, so
// that every save rewrites it in place: the Turkish text that says so once at
// start, with that folder and the system's reason. Empty where a save can
// put its new file beside the count file, and where no save is possible.
QString inPlaceNotice(const std::filesystem::path& path);

// An atomic rewrite in two steps, so that a file that cannot be opened fails
// before the caller changes anything and a failure while writing leaves the
// previous content in place.
//
// Where the count file's folder takes no new file but the file itself may be
// written, a count is rewritten in place instead: the whole new line at the
// start of the file in one write (the first line is the new count at once;
// the old line's surplus bytes fall on a later line, which is never read),
// synced, then cut to the new length and synced again. A kill between any two
// steps leaves the old count or the new one as the first field.
class Rewrite {
  public:
    enum class Mode {
        Replace,   // a count: the new content takes the old file's place
        CreateNew, // a new count file: whatever stands at the path is left alone
    };

    explicit Rewrite(const std::filesystem::path& path, Mode mode = Mode::Replace);
    ~Rewrite();
    Rewrite(const Rewrite&) = delete;
    Rewrite& operator=(const Rewrite&) = delete;

    // Checks the path (no folder, not read-only, not hidden) and opens the
    // new content's temporary file in the same folder, or, where the folder
    // takes no new file, the count file itself.
    void open();
    // After open(): whether the save rewrites the file in place, why (the
    // system's reason the folder refused a new file) and that folder.
    bool inPlace() const { return !m_inPlaceFolder.isEmpty(); }
    QString inPlaceReason() const { return m_inPlaceReason; }
    QString inPlaceFolder() const { return m_inPlaceFolder; }
    // Writes text then CR LF, syncs it, puts it in place of the old file and
    // makes sure the new name is on disk.
    void writeLineAndCommit(const QString& text);
    // The same with the file's whole content given.
    void writeAndCommit(const QByteArray& content);

  private:
    struct Temporary; // the open temporary file, per system
    struct DropTemporary {
        void operator()(Temporary* temp) const; // per system
    };
    // Drops the unfinished temporary file; the old count file stays.
    void discard();

    // The save of an open in-place rewrite, per system.
    void writeInPlace(const QByteArray& content);

    std::filesystem::path m_path;
    Mode m_mode;
    std::unique_ptr<Temporary, DropTemporary> m_temp;
    QString m_inPlaceReason;
    QString m_inPlaceFolder;
};

} // namespace countfile
} // namespace counter
