// Prints the text on the display's clipboard, as a person would paste it:
// the end-to-end tests copy a message box's text with Ctrl+C and read it
// here.
#include <QClipboard>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    std::fputs(QGuiApplication::clipboard()->text().toUtf8().constData(), stdout);
    return 0;
}
