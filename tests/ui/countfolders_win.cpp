#include "countfolders.h"

// Windows keeps the count in C:\ or in VirtualStore under LOCALAPPDATA; the
// other rows show how a folder elsewhere is named.
QList<CountFolderCase> countFolderCases() {
    const QString longName(100, QLatin1Char('a'));
    // ASCII: the test sets the variable through the local 8-bit code page.
    const QString local = QStringLiteral("C:\\Users\\ayse\\AppData\\Local");
    const QString typed =
        QStringLiteral("Dosya Gezgini'nin adres çubuğuna %1 yazıp Enter tuşuna basın.");
    // The paragraph exactly as it was written for C:\dorvenya.txt.
    const QString asWritten = QStringLiteral(
        "- Eğer daha önceden saydığınız dua varsa ve programa dahil etmek isterseniz lütfen şu "
        "adımları takip edin: Program kapalı iken Masaüstünüzde bulunan Bilgisayarım'ı açın. "
        "Oradan (C:)'ye tıklayın. Burada bulunan dosyaların içerisinde dorvenya.txt dosyasını "
        "açın. Karşınıza çıkan rakamı istediğiniz gibi düzeltin. Daha sonra dosyayı kaydedip "
        "çıkın");
    return {
        {"C:\\dorvenya.txt", "C:\\dorvenya.txt", "LOCALAPPDATA", local, asWritten},
        {"c:/dorvenya.txt", "c:/dorvenya.txt", "LOCALAPPDATA", local, asWritten},
        {"VirtualStore", local + "\\VirtualStore\\dorvenya.txt", "LOCALAPPDATA", local,
         editingParagraph(typed.arg("%LOCALAPPDATA%\\VirtualStore"))},
        {"VirtualStore of a user with a name of 100 characters",
         "C:\\Users\\" + longName + "\\AppData\\Local\\VirtualStore\\dorvenya.txt", "LOCALAPPDATA",
         "C:\\Users\\" + longName + "\\AppData\\Local",
         editingParagraph(typed.arg("%LOCALAPPDATA%\\VirtualStore"))},
        {"local data folder shorter than its name", "D:\\L\\VirtualStore\\dorvenya.txt",
         "LOCALAPPDATA", "D:\\L", editingParagraph(typed.arg("D:\\L\\VirtualStore"))},
        {"elsewhere", "D:\\Sayaç\\dorvenya.txt", "LOCALAPPDATA", local,
         editingParagraph(typed.arg("D:\\Sayaç"))},
        {"elsewhere, exactly 60 characters",
         "D:\\" + QString(57, QLatin1Char('a')) + "\\dorvenya.txt", "LOCALAPPDATA", local,
         editingParagraph(typed.arg("D:\\" + QString(57, QLatin1Char('a'))))},
        {"elsewhere, 103 characters", "D:\\" + longName + "\\dorvenya.txt", "LOCALAPPDATA", local,
         editingParagraph(typed.arg("D:\\aaaaaaaaaaaaaaaaa…" + QString(39, QLatin1Char('a'))))},
    };
}
