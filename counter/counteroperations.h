#pragma once

#include "counterview.h"

#include <QLocale>
#include <QString>

#include <filesystem>
#include <optional>

namespace counter {

// The start-up load, the count operation and the reset. Each runs to its end and
// reports failures through view.showErrorReport(); none throws.
class CounterOperations {
  public:
    // countFilePath: where the count file lives; locale: the user's regional
    // settings (QLocale::system() in the program).
    CounterOperations(CounterView& view, std::filesystem::path countFilePath, QLocale locale);

    // The start-up load, before the count is first shown: make sure the count
    // file exists, put its first field into the count text. Failures are silent (empty count text);
    // a count file that could not be made is said at the next count.
    void startupLoad();
    // The count operation ("Say", Enter): count one, or complete at 4444, and save.
    // Where the load could not read the count file, it is read first; a count
    // with a fraction is refused.
    void countOperation();
    // The reset ("Sil"): ask, and on Yes set the count text to "0".
    void reset();

    // The main window is closing. A count on the screen that its save did
    // not put in the file is saved once more; where that fails too, the user
    // is asked. True when the window may close.
    bool closing();

  private:
    // Makes sure the count file exists and reads its first field.
    QString readCountFile();
    // The count text as a number to count on, or the error that refuses it.
    double countToCountOn(const QString& text) const;
    // Reads the count file that the load could not read into the count text;
    // false, with a report, where it still cannot.
    bool readAgain();

    CounterView& m_view;
    std::filesystem::path m_path;
    QLocale m_locale;
    // The load did not read the file's count: nothing is written over it
    // until a press has read it.
    bool m_unread = false;
    // The count text shows a count whose save failed.
    bool m_unsaved = false;
    // What the file holds as far as the program knows: the count it read or
    // last saved.
    QString m_fileText;
    // A digit stands in the file the count was read from: "Sil" is not
    // advised for a count text that is no count.
    bool m_digitsInFile = false;
};

} // namespace counter
