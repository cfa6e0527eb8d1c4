/*
 * Builds the Turkish texts shown when a start meets a claim on the count file. Each function fills
 * its placeholders with QString::arg. Each path goes through QDir::toNativeSeparators, so on
 * Windows the user sees backslashes.
 */
#include "claimtexts.h"

#include <QDir>

namespace ui {

QString otherUserText(const QString& countFilePath, const QString& user) {
    // With an empty user, the phrase drops the name and its brackets rather than showing an empty
    // pair.
    const QString whose = user.isEmpty() ? QStringLiteral("başka bir kullanıcının")
                                         : QStringLiteral("başka bir kullanıcının (%1)").arg(user);
    // The two-argument arg fills %1 and %2 in one pass, so a user name holding a percent sign and
    // a digit is not replaced again by the path.
    return QStringLiteral("4.444 Dorvenya Duası bu sayaç dosyasıyla %1 oturumunda açık. Burada "
                          "da sayılırsa basışlar kaybolur; bu yüzden burada açılmadı.\n\n"
                          "Sayaç dosyası: %2")
        .arg(whose, QDir::toNativeSeparators(countFilePath));
}

QString lockNotTakenText(const QString& lockPath) {
    return QStringLiteral("4.444 Dorvenya Duası, sayaç dosyasının yanındaki kilit dosyasını "
                          "açamadı. Program açıldı ve sayıyor; ama bu sayaç dosyasıyla başka bir "
                          "oturumda da açılırsa iki pencere aynı dosyaya sayar ve basışlar "
                          "kaybolabilir.\n\nKilit dosyası: %1")
        .arg(QDir::toNativeSeparators(lockPath));
}

QString countFileNotMadeText(const QString& folder) {
    return QStringLiteral("Sayaç dosyası dorvenya.txt oluşturulamadı: klasörüne yeni dosya "
                          "yazılamıyor. Program açıldı, ama bu durumda sayılar kaydedilemez; "
                          "\"Say\" düğmesine bastığınızda nedeni söylenir. Klasöre yazma izni "
                          "verip programı yeniden açın.\n\nKlasör: %1")
        .arg(QDir::toNativeSeparators(folder));
}

} // namespace ui
