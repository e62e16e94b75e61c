// The minimal Qt program start-up is measured against: the same job as the
// program's start-up (the hour-glass, a splash with its picture drawn first,
// every author, the article count, the first article with its keywords, a
// dialog with the query dialog's kinds of widgets and its author list) in
// plain Qt widgets of the same kinds, then the event loop. With --bare, the
// window and its data work alone.
//   vantry-bench-window [--bare] DIRECTORY TITLE
#include "BareStartUp.h"
#include "BareWindow.h"

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <exception>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const bool bare = argc > 1 && std::strcmp(argv[1], "--bare") == 0;
    if (argc < (bare ? 4 : 3)) {
        std::fprintf(stderr, "usage: vantry-bench-window [--bare] DIRECTORY TITLE\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[bare ? 2 : 1]);
    const QString title = QString::fromLocal8Bit(argv[bare ? 3 : 2]);
    try {
        auto started = bare ? vantry::bench::bareWindowOnly(dir, title) : vantry::bench::bareStartUp(dir, title);
        started->window->show();
        return app.exec();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantry-bench-window: %s\n", e.what());
        return 1;
    }
}
