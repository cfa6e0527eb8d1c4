#pragma once

#include <QString>

#include <filesystem>

namespace ui::help {

// The author, as the main window names him and the contact line reaches
// him: one place for both, on the reserved example domain.
inline constexpr char authorName[] = "Orvelan";
inline constexpr char webAddress[] = "https://orvelan.example";
inline constexpr char emailAddress[] = "orvelan@orvelan.example";

// The texts of the help window's four boxes, built anew at each load.
// countFilePath: the count file, whose folder the usage text names.
QString usageText(const std::filesystem::path& countFilePath); // instructionsBox
QString troubleText();                                         // troubleBox
QString readingRulesText();                                    // readingRulesBox
QString contactLine();                                         // contactLine

// How the usage text leads to the folder of the count file: drive C as the
// text was written for, where the file is C:\dorvenya.txt; elsewhere the
// folder itself, shortened where the system has a short name for it, and cut
// in the middle where it is still too long for the box.
QString countFolderSteps(const std::filesystem::path& countFilePath);

namespace detail {
// Longest folder name the text gives whole.
inline constexpr qsizetype longestFolder = 60;
// The folder as the text names it: whole up to longestFolder characters,
// else its beginning and end around an ellipsis.
QString shownFolder(const QString& folder);
} // namespace detail

} // namespace ui::help
