#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Where a count file may lie on this system, and the fifth usage paragraph
// of the help window for it: the rows of the help text tests.
struct CountFolderCase {
    const char* name;
    QString countFile;
    QByteArray variable; // an environment variable the case sets ...
    QString value;       // ... to this
    QString paragraph;
};

QList<CountFolderCase> countFolderCases();

// The fifth usage paragraph with the steps to the folder put in.
inline QString editingParagraph(const QString& steps) {
    return QStringLiteral("- Eğer daha önceden saydığınız dua varsa ve programa dahil etmek "
                          "isterseniz lütfen şu adımları takip edin: Program kapalı iken ") +
           steps +
           QStringLiteral(" Burada bulunan dosyaların içerisinde dorvenya.txt dosyasını açın. "
                          "Karşınıza çıkan rakamı istediğiniz gibi düzeltin. Daha sonra dosyayı "
                          "kaydedip çıkın");
}
