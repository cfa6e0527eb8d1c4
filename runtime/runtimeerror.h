#pragma once

#include <QString>

namespace runtime {

// A failure of a platform service or of a check: a number and a Turkish
// description, shown to the user by the default error report.
struct RuntimeError {
    int number = 0;
    QString description;
    // The description as the close question gives it, where the press's
    // words do not fit a close (they speak of the next press); else empty.
    QString atClose;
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
    EmptyNumberText = 1, // text to number of an empty text
    NotANumber = 2,      // text to number of a text that is no number
    Overflow = 3,        // arithmetic check: infinite or undefined result
    NotWholeNumber = 4,  // a count with a fraction, or a decimal separator
    CountFileEmpty = 11, // field input reached the end of the file
    CountFileFieldTooLong = 12,
    CountFileNotReadable = 13,
    CountFileNotRegular = 14, // a folder or another kind of entry in its place
    CountFileReadOnly = 15,
    CountFileNotWritable = 16,      // cannot be opened for output
    CountFileWriteFailed = 17,      // writing, syncing or replacing failed
    CountFileFolderSyncFailed = 18, // in place, but not known to be on disk
    CountFileHidden = 19,           // a hidden or system file: left as it is
    CountFileInUse = 20,            // another program held it for longer than a save waits
    OutOfMemory = 21,
    // The count file's count was never read (the start could not read it),
    // and a press could not read it either: nothing is counted or written.
    CountFileUnreadInUse = 22,        // another program holds it
    CountFileUnreadHidden = 23,       // a hidden or system file
    CountFileUnreadNoPermission = 24, // no permission to read it
    CountFileNotCreated = 25,         // its folder takes no new file
    // A comma and a digit follow the first field ("2,5", "1,250"): a person
    // reads one number there, the field only its first part. Not read.
    CountFileUnreadNotPlainDigits = 26,
    CountTooLarge = 27, // more digits than a count carries exactly, or beyond a double
};

// The error with its Turkish description; detail fills in what the
// description names (the text, the path, the system's reason). For
// EmptyNumberText, NotANumber, NotWholeNumber and CountTooLarge detail is the
// count text and reason the count file's path (see countRefused); for
// CountFileUnreadNotPlainDigits detail is the path and reason what the file
// holds. For CountFileReadOnly, CountFileHidden and CountFileUnreadHidden
// reason names the file's marks ("gizli ve sistem dosyası") and advice says
// how to take them off.
RuntimeError makeError(ErrorNumber number, const QString& detail = QString(),
                       const QString& reason = QString(), const QString& advice = QString());

// A count text that cannot be counted on (EmptyNumberText, NotANumber,
// NotWholeNumber, CountTooLarge), naming the count file to mend. "Sil" is
// advised only where no digit stands in the text nor, as far as the start
// read it, in the file: a reset would lose what a person reads as a count.
RuntimeError countRefused(ErrorNumber number, const QString& countText, const QString& path,
                          bool digitsInFile);

// The largest count that a press counts on from: one more still has at most
// 15 digits, which a count is written with exactly.
inline constexpr double largestCount = 999999999999998.0;

// A Turkish phrase for a system error number (errno), for descriptions.
QString systemReason(int errnoValue);

// Title and text of the default error report message box.
QString errorReportTitle();
QString errorReportText(const RuntimeError& error);

} // namespace runtime
