#pragma once

#include "counterview.h"

#include <QLocale>
#include <QString>

#include <filesystem>

namespace counter {

// The three handlers of the main window's counter. Each runs to its end and
// reports failures through view.showErrorReport(); none throws.
class CounterOperations {
public:
    // countFilePath: where the count file lives; locale: the user's regional
    // settings (QLocale::system() in the program).
    CounterOperations(CounterView& view, std::filesystem::path countFilePath, QLocale locale);

    // Load of Form1: author's name, make sure the count file exists, put its
    // first field into the count text. Failures are silent (empty count text).
    void startupLoad();
    // Click of Command2 ("Say"): count one, or complete at 4444, and save.
    void countOperation();
    // Click of Command1 ("Sil"): ask, and on Yes set the count text to "0".
    void reset();

private:
    CounterView& m_view;
    std::filesystem::path m_path;
    QLocale m_locale;
};

} // namespace counter
