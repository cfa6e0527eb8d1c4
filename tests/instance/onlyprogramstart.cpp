// Claims one count file as the program does at start and prints the outcome:
// held, forwarded, noanswer, otheruser or unguarded, then for the last two
// what the program would name: "user=NAME" and "file=PATH", or "lock=PATH"
// or "folder=PATH". A holder, and an unguarded start, stays and prints
// "forward" for each second start that asks it to come forward.
//
//   onlyprogramstart PATH [WAIT_MS] [poll]
//
// "poll": the holder looks for requests on a timer, as where the system
// refuses a file watch.
#include "onlyprogram.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: onlyprogramstart PATH [WAIT_MS] [poll]\n");
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    // The path's own bytes, as the program has them.
    instance::OnlyProgram guard(
        std::filesystem::path(argv[1]), argc > 2 ? std::atoi(argv[2]) : 10000,
        argc > 3 && std::strcmp(argv[3], "poll") == 0 ? instance::OnlyProgram::Watch::Poll
                                                      : instance::OnlyProgram::Watch::Notify);
    QObject::connect(&guard, &instance::OnlyProgram::comeForwardRequested,
                     [] { std::printf("forward\n"); });
    switch (guard.claim()) {
    case instance::OnlyProgram::Claim::Held:
        std::printf("held\n");
        return app.exec();
    case instance::OnlyProgram::Claim::Forwarded:
        std::printf("forwarded\n");
        return 0;
    case instance::OnlyProgram::Claim::NoAnswer:
        std::printf("noanswer\n");
        return 1;
    case instance::OnlyProgram::Claim::OtherUser:
        std::printf("otheruser\nuser=%s\nfile=%s\n", qPrintable(guard.otherUser()),
                    qPrintable(guard.realCountFile()));
        return 1;
    case instance::OnlyProgram::Claim::Unguarded:
        if (guard.untakenLock().isEmpty())
            std::printf("unguarded\nfolder=%s\n", qPrintable(guard.folder()));
        else
            std::printf("unguarded\nlock=%s\n", qPrintable(guard.untakenLock()));
        // As the program counts on: its user's next start finds it.
        return app.exec();
    }
    return 2;
}
