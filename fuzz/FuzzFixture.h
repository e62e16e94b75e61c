#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdio>
#include <cstdlib>

#include "collection/CollectionWriter.h"

namespace vantry::fuzz {

// A property the target asserts: on violation it prints why and aborts, so the
// fuzzer keeps the input.
#define FUZZ_CHECK(condition, ...)                                                                 \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "property violated: %s\n  ", #condition);                         \
            std::fprintf(stderr, __VA_ARGS__);                                                     \
            std::fprintf(stderr, "\n");                                                            \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

// The offscreen application some code paths need; made once per process.
void ensureApplication();

// A small collection written once per process into a temporary directory. Its
// keywords hold the characters that are hard for a statement: quotes, wildcards,
// blanks, letters whose case folds outside ASCII.
struct Fixture {
    QString dir; // with a trailing separator, as DatabaseDir holds it
    CollectionData data;
};
const Fixture& fixture();

// A digest of every file in the fixture directory, names included, so that a
// changed, created or removed file shows.
QByteArray fixtureDigest();

// Text for Qt from fuzzer bytes (invalid UTF-8 becomes replacement characters).
QString textOf(const std::string& bytes);
// Printable form of a text for a failure report.
QByteArray shown(const QString& text);

} // namespace vantry::fuzz
