#pragma once
#include "collection/PdfText.h"

#include <QStringList>

#include <functional>

namespace vantry {

// What reading one document may take. A hostile or broken PDF (a page tree
// that contains itself, a claim of ten million pages, a content stream that
// expands to gigabytes of text) stops at one of these and is skipped with the
// reason; the others are read as before.
struct PdfBounds {
    int seconds = 60;                          // wall-clock time, and as much processor time
    qint64 memoryBytes = qint64(2) << 30;      // the reading process's address space: 2 GiB
    int pages = 10000;
    qint64 characters = qint64(32) << 20;      // text of the whole document: 32 Mi characters
    int workers = 0;                           // documents read at once; 0: one a processor core
};

// The bounds the text command uses: the defaults above, each replaced by a
// whole number above 0 in VANTRY_PDF_SECONDS, VANTRY_PDF_MEMORY_MB,
// VANTRY_PDF_PAGES, VANTRY_PDF_CHARACTERS or VANTRY_PDF_WORKERS.
PdfBounds defaultPdfBounds();

// Reads each of `files` in a worker process (the tool run again) under
// `bounds`, up to `bounds.workers` workers at once, and gives each result to
// `take` in the order of `files`: its text, or why it was not read ("not a
// regular file", "encrypted ...", "over the page bound ..."). A worker reads
// one document after another; one that passes a bound is ended, and a fresh
// one takes the next document. Without the tool's executable at hand,
// documents are read in this process, under the page and text bounds only.
void readPdfTexts(const QStringList& files, const PdfBounds& bounds,
                  const std::function<void(int index, const PdfText& text)>& take);

// The worker's side: `arguments` are the page, character and time bounds; the
// documents' names come on standard input and each one's pages or the reason
// it was not read go to standard output, until the input ends.
int runPdfTextWorker(const QStringList& arguments);
inline constexpr const char* kPdfTextWorkerArgument = "--pdf-text-worker";

} // namespace vantry
