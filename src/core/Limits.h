#pragma once
#include <QtGlobal>

// Every bound the program puts on what a collection or a file can make it do,
// so that no stored content can make it run, grow or write without end. Each
// lies far above what the largest collection needs; the benchmark prints the
// engine's peaks beside them.
namespace vantry::limits {

// Engine steps (virtual machine instructions) one statement may take from its
// preparation to its end. A full scan of a million-row table takes about 15
// million; past the bound the statement stops with an error.
inline constexpr qint64 StatementSteps = qint64(100) * 1000 * 1000;
// How many steps lie between two looks at that bound.
inline constexpr int StepsBetweenChecks = 100000;

// Memory of the engine for the whole process, its temporary storage included
// (which is kept in memory): above the soft bound it gives back cache pages,
// at the hard bound a statement fails with "out of memory".
inline constexpr qint64 EngineSoftHeapBytes = qint64(128) * 1024 * 1024;
inline constexpr qint64 EngineHardHeapBytes = qint64(512) * 1024 * 1024;

// The longest text or binary value the engine builds or hands over.
inline constexpr int ValueBytes = 64 * 1024 * 1024;

// A settings file is read up to this size; the rest counts as absent.
inline constexpr qint64 SettingsFileBytes = 1024 * 1024;

// Characters the keyword search box takes: the keyword field holds 28, and
// wildcards between words need room beyond that.
inline constexpr int SearchTextLength = 64;

} // namespace vantry::limits
