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
};

// Bump when the generated data changes, so that cached collections are rebuilt.
inline constexpr int GeneratorVersion = 1;

// A search text that about 1% of the keyword rows contain (without regard to case).
inline const QString SearchText = QStringLiteral("GRID");

// The directory of the collection of that size, made on first use and kept.
QString collectionDir(const QString& cacheDir, const CollectionSize& size);

// 200 files of 512 KB and one 5 MB source file, made on first use and kept.
struct SourceFiles {
    QString copyDir;  // the 200 files
    QString viewFile; // the 5 MB file
};
SourceFiles sourceFiles(const QString& cacheDir);

} // namespace vantry::bench
