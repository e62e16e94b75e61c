// The minimal Qt program start-up is measured against: the same data work as
// the program's first screen (every author, the article count, the first
// article with its keywords) through the engine's C API, shown in plain Qt
// widgets of the same kinds, then the event loop.
//   vantry-bench-window DIRECTORY TITLE
#include "BareWindow.h"
#include "RawBaselines.h"

#include <QApplication>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: vantry-bench-window DIRECTORY TITLE\n");
        return 2;
    }
    try {
        vantry::bench::RawSession raw(QString::fromLocal8Bit(argv[1]));
        raw.loadAuthors();
        raw.openAllArticles();
        vantry::bench::BareWindow window(QString::fromLocal8Bit(argv[2]));
        window.showArticle(raw, QStringLiteral("Article 1/%1").arg(raw.articleCount()));
        window.show();
        return app.exec();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantry-bench-window: %s\n", e.what());
        return 1;
    }
}
