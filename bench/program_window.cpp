// The program's start, line for line as ui/main.cpp, ending at the first
// paint of Form1: the start-up figure and the peak memory of the program.

#include "countfile.h"
#include "firstpaint.h"
#include "form1.h"
#include "onlyprogram.h"

#include <QApplication>
#include <QDir>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral(DORVENYA_APP_ID));

    const std::filesystem::path countFilePath =
        counter::countfile::pathFromText(QDir::homePath() + QStringLiteral("/dorvenya.txt"));

    instance::OnlyProgram onlyProgram(countFilePath);
    if (onlyProgram.claim() != instance::OnlyProgram::Claim::Held)
        return 1;
    counter::countfile::removeLeftovers(countFilePath);

    auto* form1 = new ui::Form1(countFilePath);
    bench::exitAfterFirstPaint(form1);
    form1->show();
    return app.exec();
}
