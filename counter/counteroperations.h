#pragma once

#include "counterview.h"

#include <QLocale>
#include <QString>

#include <filesystem>
#include <optional>

namespace counter {

// The three handlers of the main window's counter. Each runs to its end and
// reports failures through view.showErrorReport(); none throws.
class CounterOperations {
public:
    // countFilePath: where the count file lives; locale: the user's regional
    // settings (QLocale::system() in the program).
    CounterOperations(CounterView& view, std::filesystem::path countFilePath, QLocale locale);

    // Load of Form1: author's name, make sure the count file exists, put its
    // first field into the count text. Failures are silent (empty count text);
    // a count file that could not be made is said at the next count.
    void startupLoad();
    // Click of Command2 ("Say"): count one, or complete at 4444, and save.
    void countOperation();
    // Click of Command1 ("Sil"): ask, and on Yes set the count text to "0".
    void reset();

private:
    CounterView& m_view;
    std::filesystem::path m_path;
    QLocale m_locale;
    // Why the start could not make the count file: said at a count on the
    // empty count text, in place of "the box is empty".
    std::optional<runtime::RuntimeError> m_notCreated;
};

} // namespace counter
