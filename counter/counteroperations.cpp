#include "counteroperations.h"

#include "conversion.h"
#include "countfile.h"
#include "runtimeerror.h"

#include <new>

using runtime::ErrorNumber;
using runtime::RuntimeErrorException;

namespace counter {

namespace {

constexpr double target = 4444.0;
constexpr double step = 1.0;

QString authorName() { return QStringLiteral("Orvelan"); }
QString messageTitle() { return QStringLiteral("Dikkat!"); }
QString completionPrompt() { return QStringLiteral("4.444'ü tamamladınız. Allah kabul etsin:)"); }
QString resetPrompt() { return QStringLiteral("Sayıyı sıfırlamak istediğinizden eminmisiniz ?"); }

} // namespace

CounterOperations::CounterOperations(CounterView& view, std::filesystem::path countFilePath, QLocale locale)
    : m_view(view), m_path(std::move(countFilePath)), m_locale(std::move(locale))
{
}

void CounterOperations::startupLoad()
{
    m_view.setAuthorName(authorName());

    // Any failure from here on is silent: the count text stays empty and the
    // window opens all the same.
    QString readText;
    try {
        if (!countfile::exists(m_path))
            countfile::create(m_path);
        readText = countfile::readFirstField(m_path);
    } catch (const RuntimeErrorException& e) {
        readText.clear();
        if (e.error().number == static_cast<int>(ErrorNumber::CountFileNotCreated))
            m_notCreated = e.error();
    } catch (const std::bad_alloc&) {
        readText.clear();
    }
    m_view.setCountText(readText);
}

void CounterOperations::countOperation()
{
    if (m_notCreated && m_view.countText().isEmpty()) {
        m_view.showErrorReport(*m_notCreated);
        return;
    }
    try {
        const double count = runtime::textToNumber(m_view.countText(), m_locale);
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
        rewrite.writeLineAndCommit(m_view.countText());
    } catch (const RuntimeErrorException& e) {
        m_view.showErrorReport(e.error());
    } catch (const std::bad_alloc&) {
        m_view.showErrorReport(runtime::makeError(ErrorNumber::OutOfMemory));
    }
}

void CounterOperations::reset()
{
    if (m_view.askResetQuestion(messageTitle(), resetPrompt()))
        m_view.setCountText(runtime::integerToText(0));
}

} // namespace counter
