#include "counteroperations.h"

#include "conversion.h"
#include "countfile.h"
#include "runtimeerror.h"

#include <cmath>
#include <new>

using runtime::ErrorNumber;
using runtime::RuntimeErrorException;

namespace counter {

namespace {

constexpr double target = 4444.0;
constexpr double step = 1.0;

QString messageTitle() {
    return QStringLiteral("Dikkat!");
}
QString completionPrompt() {
    return QStringLiteral("4.444'ü tamamladınız. Allah kabul etsin:)");
}
QString resetPrompt() {
    return QStringLiteral("Sayıyı sıfırlamak istediğinizden eminmisiniz ?");
}

// Asked while the window closes: what is on the screen, what is in the file,
// why the one is not the other, and what each answer does.
QString closePrompt(const QString& count, const QString& inFile,
                    const runtime::RuntimeError& error) {
    const QString file = inFile.isEmpty() ? QStringLiteral("bir önceki sayı") : inFile;
    return QStringLiteral(
               "Ekrandaki %1 sayısı sayaç dosyasına kaydedilemedi; dosyada %2 duruyor. Program "
               "şimdi "
               "kapanırsa ekrandaki sayı kaybolur.\n\nNeden: %3\n\nProgram açık kalsın mı?\n\n"
               "\"Evet\": program açık kalır; sorunu giderip yeniden kapatın, sayı kapanırken "
               "kaydedilir.\n\"Hayır\": program sayıyı kaydetmeden kapanır; dosyada %2 kalır.")
        .arg(count, file, error.atClose.isEmpty() ? error.description : error.atClose);
}

// The file was read, and holds nothing at all: the count text stays empty
// and a press says so, with the advice to reset.
bool readButNoCount(const runtime::RuntimeError& error) {
    return error.number == int(ErrorNumber::CountFileEmpty);
}

} // namespace

CounterOperations::CounterOperations(CounterView& view, std::filesystem::path countFilePath,
                                     QLocale locale)
    : m_view(view), m_path(std::move(countFilePath)), m_locale(std::move(locale)) {}

void CounterOperations::startupLoad() {
    // Any failure from here on is silent: the count text stays empty and the
    // window opens all the same.
    QString readText;
    try {
        readText = readCountFile();
        m_fileText = readText;
    } catch (const RuntimeErrorException& e) {
        readText.clear();
        m_unread = !readButNoCount(e.error());
    } catch (const std::bad_alloc&) {
        readText.clear();
        m_unread = true;
    }
    m_view.setCountText(readText);
}

QString CounterOperations::readCountFile() {
    if (!countfile::exists(m_path))
        countfile::create(m_path);
    const countfile::FirstField field = countfile::readCount(m_path);
    m_digitsInFile = field.digitsInFile;
    return field.text;
}

bool CounterOperations::readAgain() {
    QString text;
    try {
        text = readCountFile();
    } catch (const RuntimeErrorException& e) {
        if (!readButNoCount(e.error())) {
            // A hidden file is refused where the load tries to create one in its place.
            m_view.showErrorReport(
                e.error().number == int(ErrorNumber::CountFileHidden)
                    ? countfile::markedError(ErrorNumber::CountFileUnreadHidden, m_path)
                    : e.error());
            return false;
        }
    }
    m_unread = false;
    m_fileText = text;
    m_view.setCountText(text);
    return true;
}

double CounterOperations::countToCountOn(const QString& text) const {
    const QString path = countfile::displayPath(m_path);
    double count = 0;
    try {
        count = runtime::textToNumber(text, m_locale);
    } catch (const RuntimeErrorException& e) {
        // Beyond a double is too large a count, said as such.
        const auto number = e.error().number == int(ErrorNumber::Overflow)
                                ? ErrorNumber::CountTooLarge
                                : ErrorNumber(e.error().number);
        throw RuntimeErrorException(runtime::countRefused(number, text, path, m_digitsInFile));
    }
    // A decimal separator is refused even where the value is whole: under
    // English settings "2.000" is 2, but was most likely written as 2000.
    if (std::trunc(count) != count || text.contains(m_locale.decimalPoint()))
        throw RuntimeErrorException(
            runtime::countRefused(ErrorNumber::NotWholeNumber, text, path, true));
    // One more must still be written exactly, or the count would stand still.
    if (std::fabs(count) > runtime::largestCount)
        throw RuntimeErrorException(
            runtime::countRefused(ErrorNumber::CountTooLarge, text, path, true));
    return count;
}

void CounterOperations::countOperation() {
    try {
        if (m_unread && !readAgain())
            return;
        const double count = countToCountOn(m_view.countText());
        QString newText;
        if (count == target) {
            m_view.showCompletionMessage(messageTitle(), completionPrompt());
            newText = runtime::integerToText(0);
        } else {
            newText = runtime::numberToText(runtime::checkedAdd(count, step), m_locale);
        }

        countfile::Rewrite rewrite(m_path);
        rewrite.open();
        m_view.setCountText(newText);
        m_unsaved = true;
        rewrite.writeLineAndCommit(m_view.countText());
        m_unsaved = false;
        m_fileText = m_view.countText();
    } catch (const RuntimeErrorException& e) {
        if (e.error().number == int(ErrorNumber::CountFileFolderSyncFailed)) {
            m_unsaved = false; // in place, only not known to be on disk
            m_fileText = m_view.countText();
        }
        m_view.showErrorReport(e.error());
    } catch (const std::bad_alloc&) {
        m_view.showErrorReport(runtime::makeError(ErrorNumber::OutOfMemory));
    }
}

void CounterOperations::reset() {
    if (m_view.askResetQuestion(messageTitle(), resetPrompt())) {
        m_view.setCountText(runtime::integerToText(0));
        // The reset is not saved until the next press.
        m_unsaved = false;
    }
}

bool CounterOperations::closing() {
    if (!m_unsaved)
        return true;
    runtime::RuntimeError error;
    try {
        countfile::Rewrite rewrite(m_path);
        rewrite.open();
        rewrite.writeLineAndCommit(m_view.countText());
        m_unsaved = false;
        m_fileText = m_view.countText();
        return true;
    } catch (const RuntimeErrorException& e) {
        if (e.error().number == int(ErrorNumber::CountFileFolderSyncFailed)) {
            m_unsaved = false;
            m_fileText = m_view.countText();
            return true;
        }
        error = e.error();
    } catch (const std::bad_alloc&) {
        error = runtime::makeError(ErrorNumber::OutOfMemory);
    }
    // "Evet", the default, keeps the window: a reflexive Enter loses nothing.
    return !m_view.askCloseQuestion(messageTitle(),
                                    closePrompt(m_view.countText(), m_fileText, error));
}

} // namespace counter
