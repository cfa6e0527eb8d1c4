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

// Title and text of the default error report message box.
QString errorReportTitle();
QString errorReportText(const RuntimeError& error);

} // namespace runtime
