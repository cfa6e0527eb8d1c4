/*
 * Builds the program's Turkish error messages as RuntimeError values of a number and a
 * description. makeError handles every ErrorNumber except the four count-text errors
 * (EmptyNumberText, NotANumber, NotWholeNumber, CountTooLarge), which it passes to countRefused;
 * countRefused passes any other number back to makeError. Each number is therefore built in
 * exactly one switch, and the two functions never call each other in a loop. Small helpers in the
 * unnamed namespace shorten quoted fields, supply fallbacks for an empty reason, marks, advice or
 * path, and share the closing sentence of the unread messages. systemReason turns an errno into a
 * phrase for a reason slot, and errorReportTitle and errorReportText shape the default message
 * box.
 */
#include "runtimeerror.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace runtime {

namespace {

// Number of characters of a field that a message quotes before cutting it off.
constexpr qsizetype maxQuoted = 40;

// A hand-edited count file can hold a very long field: quote its start only.
QString quoted(const QString& text) {
    // A text of exactly 40 characters stays whole. One of 41 or more becomes its first 40
    // characters plus a single ellipsis character, so a quote is never longer than 41 characters.
    return text.size() > maxQuoted ? text.left(maxQuoted) + QChar(0x2026) : text;
}

// The end of every message about a count file that was never read.
QString unreadEnd(const QString& advice, const QString& path) {
    // advice is a clause without its full stop, because the template adds the stop itself and ends
    // with the path. Both placeholders are filled in one arg call, so a "%2" inside the advice is
    // not replaced by the path.
    return QStringLiteral(" Dosyadaki sayının üzerine yazılmadı ve bu basış sayılmadı. %1 ve "
                          "yeniden basın: %2")
        .arg(advice, path);
}

// One pass, so that a "%1" inside a path or a reason stays as it is.
QString withReason(const QString& text, const QString& reason, const QString& detail) {
    // An empty reason becomes the fixed phrase for an unknown cause, so the parentheses in these
    // templates are never empty. text must hold %1 for the reason and %2 for the detail.
    return text.arg(reason.isEmpty() ? QStringLiteral("bilinmeyen neden") : reason, detail);
}

// The marks a message names: the file's own, or what the error stands for.
QString marked(const QString& marks, const QString& fallback) {
    // An empty marks string falls back to what the error number itself stands for, for example
    // hidden or system file.
    return marks.isEmpty() ? fallback : marks;
}

// Advice as a sentence of its own after the one before it, or nothing.
QString sentence(const QString& advice) {
    // Advice "İşareti kaldırın" gives " İşareti kaldırın.", which sits between "kaydedilemedi."
    // and " Dosya:". Empty advice gives nothing, so the template reads "kaydedilemedi. Dosya:"
    // with a single space.
    return advice.isEmpty() ? QString() : QLatin1Char(' ') + advice + QLatin1Char('.');
}

// The plain-digits advice for a count that a person reads otherwise.
QString plainDigitsAdvice(const QString& path) {
    return QStringLiteral(
               "Programı kapatıp %1 dosyasındaki sayıyı yalnızca rakamlarla, nokta ya da virgül "
               "koymadan yazın (örneğin 1250), dosyayı kaydedin ve programı yeniden açın.")
        .arg(path);
}

QString orFileName(const QString& path) {
    // An empty path still names the count file by its plain file name, so no advice ends on an
    // empty name.
    return path.isEmpty() ? QStringLiteral("dorvenya.txt") : path;
}

bool hasDigit(const QString& text) {
    // QChar::isDigit accepts any Unicode decimal digit, not only ASCII. A count written in another
    // script's digits therefore still counts as holding digits and is kept from the reset advice.
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

} // namespace

RuntimeError countRefused(ErrorNumber number, const QString& countText, const QString& path,
                          bool digitsInFile) {
    const QString file = orFileName(path);
    // A digit in the text, or in the file as the caller reports it, rules out the "Sil" reset
    // advice. When called from makeError, digitsInFile is false, so only the text decides.
    const bool digits = digitsInFile || hasDigit(countText);
    QString description;
    switch (number) {
    case ErrorNumber::EmptyNumberText:
        // With digits, the message points at the first line of the file, where the count is read
        // from. Without them, it offers a reset or writing a count into the file.
        description = digits ? QStringLiteral("Sayı kutusu boş: sayaç dosyasının ilk satırında "
                                              "sayı yok, ama dosyada rakamlar var; "
                                              "bu basış sayılmadı. Programı kapatıp %1 dosyasında "
                                              "sayınızı ilk satıra yalnızca "
                                              "rakamlarla, nokta ya da virgül koymadan yazın "
                                              "(örneğin 1250), dosyayı kaydedin ve "
                                              "programı yeniden açın.")
                                   .arg(file)
                             : QStringLiteral("Sayı kutusu boş; sayaç dosyasında sayılacak bir "
                                              "sayı yok. \"Sil\" ile sayıyı "
                                              "sıfırlayabilirsiniz ya da programı kapatıp dosyaya "
                                              "sayınızı yazabilirsiniz: %1")
                                   .arg(file);
        break;
    case ErrorNumber::NotANumber:
        // Both branches quote at most 40 characters of the text. In the branch without digits, the
        // path fills %2 of the same arg call.
        description =
            digits ? QStringLiteral("Sayı kutusundaki \"%1\" bir sayı değil; bu basış sayılmadı. ")
                             .arg(quoted(countText)) +
                         plainDigitsAdvice(file)
                   : QStringLiteral("Sayı kutusundaki \"%1\" bir sayı değil. Programı kapatıp %2 "
                                    "dosyasındaki sayıyı "
                                    "düzeltin ya da \"Sil\" ile sayıyı sıfırlayın.")
                         .arg(quoted(countText), file);
        break;
    case ErrorNumber::NotWholeNumber:
        // No reset advice: "1.250" is most likely 1250 written with a point.
        description =
            QStringLiteral("Sayı kutusundaki \"%1\" bir tam sayı değil; sayı kesirli olamaz, bu "
                           "basış sayılmadı. ")
                .arg(quoted(countText)) +
            plainDigitsAdvice(file);
        break;
    case ErrorNumber::CountTooLarge:
        description =
            QStringLiteral("Sayı kutusundaki \"%1\" tam olarak sayılamayacak kadar büyük: sayaç en "
                           "çok 15 basamaklı sayıları tam olarak yazabilir. Bu basış sayılmadı ve "
                           "dosyadaki sayının üzerine yazılmadı. Programı kapatıp %2 dosyasındaki "
                           "sayıyı düzeltin, dosyayı kaydedin ve programı yeniden açın.")
                .arg(quoted(countText), file);
        break;
    default:
        // Any other number is built by makeError, with countText as its detail and path in its
        // reason slot. The four count-text cases never reach this line, so the two functions
        // cannot call each other in a loop.
        return makeError(number, countText, path);
    }
    return RuntimeError{static_cast<int>(number), description};
}

RuntimeError makeError(ErrorNumber number, const QString& detail, const QString& reason,
                       const QString& advice) {
    QString description;
    switch (number) {
    case ErrorNumber::EmptyNumberText:
    case ErrorNumber::NotANumber:
    case ErrorNumber::NotWholeNumber:
    case ErrorNumber::CountTooLarge:
        // These four go to countRefused with detail as the count text and reason as the path.
        // digitsInFile is false, so the digits of the text alone choose the advice.
        return countRefused(number, detail, reason, false);
    case ErrorNumber::Overflow:
        description = QStringLiteral("Sayı çok büyük: toplama geçerli bir sonuç vermedi.");
        break;
    case ErrorNumber::CountFileEmpty:
        description = QStringLiteral("Sayaç dosyasında sayı yok, dosya boş: %1").arg(detail);
        break;
    case ErrorNumber::CountFileFieldTooLong:
        // reason is the length limit written as text; when it is empty, the word for "thousands"
        // stands in. detail is the path, which ends the message through unreadEnd.
        description =
            QStringLiteral("Sayaç dosyasının ilk satırı bir sayı olamayacak kadar uzun (%1 "
                           "karakterden uzun); içindeki sayı okunmadı.")
                .arg(reason.isEmpty() ? QStringLiteral("binlerce") : reason) +
            unreadEnd(QStringLiteral(
                          "Dosyadaki sayıyı ilk satıra yalnızca rakamlarla, nokta ya da virgül "
                          "koymadan yazın (örneğin 1250), dosyayı kaydedin"),
                      detail);
        break;
    case ErrorNumber::CountFileUnreadNotPlainDigits:
        description =
            QStringLiteral(
                "Sayaç dosyasındaki \"%1\" bir tam sayı olarak okunamadı: virgülden sonra "
                "rakam var, sayı kesirli ya da basamakları virgülle ayrılmış olabilir.")
                .arg(quoted(reason)) +
            unreadEnd(QStringLiteral(
                          "Dosyadaki sayıyı yalnızca rakamlarla, nokta ya da virgül koymadan yazın "
                          "(örneğin 1250), dosyayı kaydedin"),
                      detail);
        break;
    case ErrorNumber::CountFileNotReadable:
        description =
            withReason(QStringLiteral("Sayaç dosyası okunamadı (%1): %2"), reason, detail);
        break;
    case ErrorNumber::CountFileNotRegular:
        description = QStringLiteral("Sayaç dosyasının yerinde bir klasör ya da dosya olmayan "
                                     "başka bir öğe var: %1")
                          .arg(detail);
        break;
    case ErrorNumber::CountFileHidden:
        // %1 takes the file's marks, %2 the optional advice sentence and %3 the path, all filled
        // in one arg call.
        description =
            QStringLiteral("Sayaç dosyası %1 olarak işaretli; böyle bir dosyanın üzerine yazılmaz, "
                           "sayı kaydedilemedi.%2 Dosya: %3")
                .arg(marked(reason, QStringLiteral("gizli ya da sistem dosyası")), sentence(advice),
                     detail);
        break;
    case ErrorNumber::CountFileReadOnly:
        description =
            QStringLiteral("Sayaç dosyası %1 olarak işaretli, üzerine yazılamıyor; sayı "
                           "kaydedilemedi.%2 Dosya: %3")
                .arg(marked(reason, QStringLiteral("salt okunur")), sentence(advice), detail);
        break;
    case ErrorNumber::CountFileNotWritable:
        description = withReason(QStringLiteral("Sayaç dosyası yazmak için açılamadı (%1): %2"),
                                 reason, detail);
        break;
    case ErrorNumber::CountFileWriteFailed:
        description = withReason(QStringLiteral("Sayı, sayaç dosyasına kaydedilemedi (%1). "
                                                "Dosya bir önceki sayıyı koruyor: %2"),
                                 reason, detail);
        break;
    case ErrorNumber::CountFileInUse:
        description =
            QStringLiteral("Sayaç dosyası başka bir program tarafından kullanılıyor; ekrandaki "
                           "sayı bir sonraki basışta kaydedilecek: %1")
                .arg(detail);
        // Returns at once so that atClose is set. Every other case falls through to the common
        // return below, which leaves atClose empty.
        return RuntimeError{
            static_cast<int>(number), description,
            QStringLiteral("Sayaç dosyası başka bir program tarafından kullanılıyor: %1")
                .arg(detail)};
    case ErrorNumber::CountFileFolderSyncFailed:
        description =
            withReason(QStringLiteral("Sayı kaydedildi, ama diske yazıldığı doğrulanamadı "
                                      "(%1). Bir elektrik kesintisinde kaybolabilir: %2"),
                       reason, detail);
        break;
    case ErrorNumber::CountFileNotCreated:
        description =
            withReason(QStringLiteral("Sayaç dosyası dorvenya.txt oluşturulamadı: klasörüne yeni "
                                      "dosya yazılamıyor (%1). Sayılar kaydedilemez. Klasör: %2"),
                       reason, detail);
        break;
    case ErrorNumber::OutOfMemory:
        description = QStringLiteral("Bellek yetersiz.");
        break;
    case ErrorNumber::CountFileUnreadInUse:
        description =
            QStringLiteral("Sayaç dosyası başka bir program tarafından kullanılıyor; içindeki "
                           "sayı okunamadı.") +
            unreadEnd(QStringLiteral("O programın dosyayı bırakmasını bekleyin"), detail);
        break;
    case ErrorNumber::CountFileUnreadHidden:
        // When no advice is given, this unread variant falls back to advice to take the mark off.
        // CountFileHidden leaves the advice out entirely instead.
        description =
            QStringLiteral("Sayaç dosyası %1 olarak işaretli; içindeki sayı okunmadı.")
                .arg(marked(reason, QStringLiteral("gizli ya da sistem dosyası"))) +
            unreadEnd(advice.isEmpty() ? QStringLiteral("İşareti kaldırın") : advice, detail);
        break;
    case ErrorNumber::CountFileUnreadNoPermission:
        description =
            QStringLiteral("Sayaç dosyasını okuma izniniz yok; içindeki sayı okunamadı.") +
            unreadEnd(QStringLiteral("Dosyanın izinlerinden size okuma izni verin"), detail);
        break;
    }
    return RuntimeError{static_cast<int>(number), description};
}

// Maps errno values to short phrases for a reason slot. EACCES and EPERM share one phrase, and
// EDQUOT is compiled only where the C library defines it.
QString systemReason(int errnoValue) {
    switch (errnoValue) {
    case ENOSPC:
        return QStringLiteral("diskte yer kalmadı");
#ifdef EDQUOT // not on Windows
    case EDQUOT:
        return QStringLiteral("disk kotası doldu");
#endif
    case EIO:
        return QStringLiteral("giriş/çıkış hatası");
    case EACCES:
    case EPERM:
        return QStringLiteral("erişim izni yok");
    case EROFS:
        return QStringLiteral("dosya sistemi salt okunur");
    case EFBIG:
        return QStringLiteral("dosya boyutu sınırı aşıldı");
    case ENOENT:
        return QStringLiteral("klasör bulunamadı");
    case ENOTDIR:
        return QStringLiteral("yoldaki bir öğe klasör değil");
    case EISDIR:
        return QStringLiteral("bu bir klasör");
    case EEXIST:
        return QStringLiteral("dosya zaten var");
    // Zero carries no error number, so it gets the unknown-error phrase instead of strerror's text
    // for zero.
    case 0:
        return QStringLiteral("bilinmeyen hata");
    default:
        // Any other value shows its number together with the C library's own text, decoded from
        // the local 8-bit encoding.
        return QStringLiteral("sistem hatası %1: %2")
            .arg(errnoValue)
            .arg(QString::fromLocal8Bit(std::strerror(errnoValue)));
    }
}

QString errorReportTitle() {
    return QStringLiteral("Hata");
}

QString errorReportText(const RuntimeError& error) {
    // The number and description are filled in one pass, so a "%1" inside the description stays as
    // it is. Error 15 gives the heading with 15, a blank line, then the description.
    return QStringLiteral("Çalışma hatası %1:\n\n%2")
        .arg(QString::number(error.number), error.description);
}

} // namespace runtime
