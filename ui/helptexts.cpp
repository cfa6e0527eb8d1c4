/*
 * Builds the help window's texts as plain strings. Paragraphs are joined with CR LF, and the usage
 * text takes the steps to the count file's folder from countFolderSteps. shownFolder cuts a long
 * folder name in the middle. Each call builds its string anew; nothing is kept between calls.
 */
#include "helptexts.h"

#include <QStringList>

namespace ui::help {

namespace {

// Paragraphs of a box are joined with CR LF, nothing before the first or after the last.
QString joinParagraphs(const QStringList& paragraphs) {
    // A single paragraph, as in troubleText, comes back with no separator at all.
    return paragraphs.join(QStringLiteral("\r\n"));
}

} // namespace

namespace detail {

QString shownFolder(const QString& folder) {
    // size counts UTF-16 units, so a folder of exactly longestFolder (60) units is kept whole.
    if (folder.size() <= longestFolder)
        return folder;
    // With 60, head is 20 and tail is 60 - 20 - 1 = 39, so head, ellipsis and tail make exactly
    // 60; a 75-unit folder keeps its first 20 and its last 39.
    const qsizetype head = longestFolder / 3;
    const qsizetype tail = longestFolder - head - 1;
    return folder.left(head) + QChar(0x2026) + folder.right(tail);
}

} // namespace detail

QString usageText(const std::filesystem::path& countFilePath) {
    // Five paragraphs; only the last depends on the path, and its sentence goes on after the text
    // countFolderSteps returns.
    return joinParagraphs({
        QStringLiteral("- Saymaya başlamak için Say tuşuna ya da klavyenizden Enter tuşuna basarak "
                       "sayma işlemini gerçekleştirebilirsiniz."),
        QStringLiteral(
            "- Eğer sayıyı sıfırlamak isterseniz Sil tuşuna basmalısınız. Çıkan onay kutusuna Evet "
            "demeniz halinde sayı sıfırlanacaktır. Sayıyı sıfırlayacağınız zaman dikkatli olmanızı "
            "ve sildiğiniz rakamı bir daha geri getiremeyeceğinizi unutmayın!!!."),
        QStringLiteral(
            "- Programı her yeni başlattığınızda karşınıza en son kaldığınız sayı gelir. Sayıları "
            "ayrıca hafızaya almak için bir işlem yapmanıza gerek yoktur."),
        QStringLiteral("- Şayet duayı Arapçasından değilde latin alfabesinden okuyorsanız, "
                       "aşağıdaki okuma kurallarına dikkat ediniz."),
        QStringLiteral("- Eğer daha önceden saydığınız dua varsa ve programa dahil etmek "
                       "isterseniz lütfen şu adımları takip edin: Program kapalı iken ") +
            countFolderSteps(countFilePath) +
            QStringLiteral(" Burada bulunan dosyaların içerisinde dorvenya.txt dosyasını açın. "
                           "Karşınıza çıkan rakamı istediğiniz gibi düzeltin. Daha sonra dosyayı "
                           "kaydedip çıkın"),
    });
}

QString troubleText() {
    // Joined from one paragraph, so the text is that paragraph unchanged.
    return joinParagraphs({
        QStringLiteral(
            "- Şayet program açılışta hata veriyorsa ve rakam kolununda sıfır dahil herhangi bir "
            "rakam yazmıyorsa sorunu çözmek için lütfen bir üstteki maddede yazılı olan "
            "dorvenya.txt dosyasını açıp içine bir rakam yazıp, dosyayı kaydedip kapatın. Hala "
            "sorun yaşıyorsanız ayrıntıları ile bana e-mail ile dönüş yapmanızı rica ederim."),
    });
}

// Six rules, each opening with a dash like the items of the other boxes.
QString readingRulesText() {
    // The last rule, and with it the box, ends with one blank.
    return joinParagraphs({
        QStringLiteral(
            "- Kırmızı ile işaretli olan ' (tırnak işaretleri) : üstünde bulunduğu harfi bir harf "
            "kadar uzatmanız gerekir. Örneğin : Ve tüna'lu' = Ve tünaaluu."),
        QStringLiteral(
            "- Üstünde iki noktalı büyük kalın A : bu sesi gırtlaktan çıkartmanız gerekiyor."),
        QStringLiteral("- Büyük kalın H: Buna kalın ha deniyor ve Türkçedeki Hah kelimesini "
                       "söylerken çıkan ses ile aynıdır."),
        QStringLiteral("- Kırmızı küçük z : Peltek ze (zel): bu sesi çıkartmak için dilinizin "
                       "ucunu ısırır gibi ön dişlerinizin arasına alıp Z harfini çıkartın."),
        QStringLiteral("- Kalın U : Kalın A sesi ile aynıdır. A yerine U denir."),
        QStringLiteral("- Kırmızı küçük h : Gırtlaktan çıkartılan seslerden. Sanki boğazınızdan "
                       "gargara yapıyormuşsunuz gibi bir H sesi çıkartmanız gerekiyor. "),
    });
}

QString contactLine() {
    // Two leading spaces and the " / " separator set the address and the mail apart in the centred
    // line; QLatin1String reads each byte of the constants as one Latin-1 character.
    return QStringLiteral("  İletişim için : ") + QLatin1String(webAddress) +
           QStringLiteral("  /  mail: ") + QLatin1String(emailAddress) +
           QStringLiteral(" 'a mesaj atabilirsiniz.");
}

} // namespace ui::help
