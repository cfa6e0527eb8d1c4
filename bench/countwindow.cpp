#include "countwindow.h"

#include "countfile.h"
#include "form1.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

namespace bench {

CountWindow openOnNewCount(const QString& folder, const char** error)
{
    CountWindow window;
    if (!QDir().mkpath(folder)) {
        *error = "cannot create the folder";
        return {};
    }
    window.countPath = folder + QStringLiteral("/dorvenya.txt");
    {
        QFile f(window.countPath);
        if (!f.open(QIODevice::WriteOnly) || f.write("0\r\n") != 3) {
            *error = "cannot write the count file";
            return {};
        }
    }
    auto* form1 = new ui::Form1(counter::countfile::pathFromText(window.countPath));
    form1->show();
    if (!QTest::qWaitForWindowExposed(form1)) {
        *error = "Form1 was not shown";
        return {};
    }
    form1->activateWindow();
    window.text1 = form1->findChild<QLineEdit*>(QStringLiteral("Text1"));
    if (!window.text1) {
        *error = "no Text1";
        return {};
    }
    window.text1->setFocus();
    window.form1 = form1;
    return window;
}

} // namespace bench
