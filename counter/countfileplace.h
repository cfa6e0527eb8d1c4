#pragma once

#include <QString>

#include <filesystem>

namespace counter {

// The count file of this system; only program start asks, once.
std::filesystem::path countFilePath();

// Windows' rule, with its two folders given: the root of drive C and the
// folder where Windows keeps older programs' redirected copies of its files.
// 1. the redirected copy, when there is one (the count the user has seen);
// 2. else the file in the root, when a new file can be made there;
// 3. else the redirected copy, made now from the root's file when that one
//    can be read (or made at the same moment by another start). Should that
//    copy fail, the root's file is kept: its count shows, and a save rewrites
//    it in place where it may be written, or reports why it cannot.
std::filesystem::path chooseCountFile(const QString& rootFolder, const QString& redirectFolder);

} // namespace counter
