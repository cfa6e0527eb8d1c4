#pragma once

#include <QString>

namespace runtime {

// A failure of a platform service or of a check: a number and a Turkish
// description, shown to the user by the default error report.
struct RuntimeError {
    int number = 0;
    QString description;
};

// Thrown inside an operation; each operation catches it at its own boundary,
// never lets it reach the event loop.
class RuntimeErrorException {
public:
    explicit RuntimeErrorException(RuntimeError error) : m_error(std::move(error)) {}
    const RuntimeError& error() const { return m_error; }

private:
    RuntimeError m_error;
};

// The error numbers of this program.
enum class ErrorNumber {
    EmptyNumberText = 1,     // text to number of an empty text
    NotANumber = 2,          // text to number of a text that is no number
    Overflow = 3,            // arithmetic check: infinite or undefined result
    NotWholeNumber = 4,      // a count with a fraction, or a decimal separator
    CountFileEmpty = 11,     // field input reached the end of the file
    CountFileFieldTooLong = 12,
    CountFileNotReadable = 13,
    CountFileNotRegular = 14, // a folder or another kind of entry in its place
    CountFileReadOnly = 15,
    CountFileNotWritable = 16, // cannot be opened for output
    CountFileWriteFailed = 17, // writing, syncing or replacing failed
    CountFileFolderSyncFailed = 18, // in place, but not known to be on disk
    CountFileHidden = 19,      // a hidden or system file: left as it is
    CountFileInUse = 20,       // another program held it for longer than a save waits
    OutOfMemory = 21,
    // The count file's count was never read (the start could not read it),
    // and a press could not read it either: nothing is counted or written.
    CountFileUnreadInUse = 22,        // another program holds it
    CountFileUnreadHidden = 23,       // a hidden or system file
    CountFileUnreadNoPermission = 24, // no permission to read it
    CountFileNotCreated = 25, // its folder takes no new file
};

// The error with its Turkish description; detail fills in what the
// description names (the text, the path, the system's reason). For
// NotWholeNumber detail is the count text and reason the count file's path.
RuntimeError makeError(ErrorNumber number, const QString& detail = QString(),
                       const QString& reason = QString());

// A Turkish phrase for a system error number (errno), for descriptions.
QString systemReason(int errnoValue);

// Title and text of the default error report message box.
QString errorReportTitle();
QString errorReportText(const RuntimeError& error);

} // namespace runtime
