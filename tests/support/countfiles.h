#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// What readBytes() gives for a file it cannot read (missing, a folder, no
// permission): no count file holds it.
inline const QByteArray unreadable = QByteArrayLiteral("<unreadable>");

// The whole file, or unreadable.
QByteArray readBytes(const QString& path);
// Writes exactly bytes, replacing the file; false where it could not.
[[nodiscard]] bool writeBytes(const QString& path, const QByteArray& bytes);

// A folder of the test's own that stands in for the home folder: the count
// file is dorvenya.txt in it. Removed with everything in it at the end.
class TemporaryHome : public QTemporaryDir {
  public:
    TemporaryHome() = default;
    explicit TemporaryHome(const QString& templatePath) : QTemporaryDir(templatePath) {}

    QString countFilePath() const { return filePath(QStringLiteral("dorvenya.txt")); }
};

// Points HOME at folder for as long as it lives, then back.
class ScopedHome {
  public:
    explicit ScopedHome(const QString& folder);
    ~ScopedHome();
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

  private:
    QByteArray m_old;
    bool m_wasSet;
};

} // namespace testsupport
