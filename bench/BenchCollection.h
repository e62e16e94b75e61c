#pragma once
#include <QString>

namespace vantry::bench {

struct CollectionSize {
    const char* name;
    int articles;
    int authors;
    int keywordRows;
};

inline constexpr CollectionSize Sizes[] = {
    {"small", 1000, 200, 10000},
    {"medium", 10000, 2000, 100000},
    {"large", 100000, 20000, 1000000},
    {"huge", 1000000, 50000, 5000000}, // run only when asked for
};
inline bool isDefaultSize(const CollectionSize& size) { return size.articles <= 100000; }

// Bump when the generated data changes, so that cached collections are rebuilt.
inline constexpr int GeneratorVersion = 2;

// A search text that about 1% of the keyword rows contain (without regard to case).
inline const QString SearchText = QStringLiteral("GRID");

// The directory of the collection of that size, made on first use and kept.
// Its name carries the generator's version and a digest of the schema the
// collection writer makes, so a change to either builds the collection again.
// `seconds` gets the time it took to make it, 0 when it was kept from before.
QString collectionDir(const QString& cacheDir, const CollectionSize& size, double* seconds = nullptr);

// The same tables as another tool writes them: copied from the collection above
// without the tool's side tables and indexes (the tables with their indexes on
// ("Issue #", "Page Number") and "Article ID" alone), made on first use and kept.
QString plainCollectionDir(const QString& cacheDir, const CollectionSize& size, double* seconds = nullptr);

// 200 files of 512 KB and one 5 MB source file, made on first use and kept.
struct SourceFiles {
    QString copyDir;  // the 200 files
    QString viewFile; // the 5 MB file
};
SourceFiles sourceFiles(const QString& cacheDir);

} // namespace vantry::bench
