/*
 * Makes up filler body text for a demo article from its id, type and title. A small generator
 * seeded with the id picks phrases from fixed word tables, and sentence templates join them into
 * paragraphs. Each pick moves the generator on, so adding a pick, or an entry to a table, changes
 * the text that follows.
 */
#include "collection/DemoArticleText.h"
#include "collection/CollectionWriter.h"

namespace vantry {
namespace {

// xorshift: the same sequence on every platform.
class Words {
public:
    // The added 1 gives seed 0 the state 1; a state of 0 would stay 0 through every shift and
    // always pick the first item.
    explicit Words(quint32 seed) : state_(seed * 2654435761u + 1) {}
    template <size_t N>
    QString pick(const char* const (&items)[N])
    {
        // Advances the state, then takes it modulo the table's length. From state 1 the shifts
        // give 270369, which picks index 9 in a table of 12.
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return QString::fromUtf8(items[state_ % N]);
    }

private:
    quint32 state_;
};

// The entries are dropped into templates as they stand: things bring their own article, results
// start with a verb, and advice is a complete sentence.
const char* const Functions[] = {"CreateWindowEx", "GetPrivateProfileString", "SetTimer", "BitBlt", "StretchDIBits",
                                 "TStringList.Sort", "TQuery.Prepare", "TTable.FindKey", "Application.ProcessMessages",
                                 "GlobalAlloc", "LoadLibrary", "GetProcAddress", "SendMessage", "PostMessage",
                                 "WinExec", "TCanvas.TextOut", "TPrinter.BeginDoc", "FindFirst", "BlockRead",
                                 "StrPCopy", "FormatFloat", "Assign", "FreeAndRelease", "QuickSortRange"};
const char* const Products[] = {"Report Designer Pro", "GridMaster 3", "Query Toolkit", "Install Builder",
                                "Chart Studio", "Help Author", "Version Keeper", "Paradox Engine", "Borland Pascal",
                                "Windows 3.11", "Windows 95", "NetWare"};
const char* const Places[] = {"Utrecht", "Leeds", "Lyon", "Graz", "Malmö", "Porto", "Brno", "Cork", "Turku",
                              "Zürich", "Kraków", "Besançon"};
const char* const Things[] = {"the message loop", "a memory-mapped file", "the printer driver", "an owner-drawn list box",
                              "the clipboard viewer chain", "a background thread", "the help compiler",
                              "a string grid", "the resource file", "a dynamic link library", "the registry",
                              "a modal dialog"};
const char* const Results[] = {"runs twice as fast", "no longer flickers", "survives a low-memory warning",
                               "prints the last page as well", "keeps its résumé of open files",
                               "needs a third of the stack", "works under both versions", "stops leaking handles"};
const char* const Advice[] = {"Free every object you create in the same routine, inside a try/finally block.",
                              "Measure before you optimise: the profiler rarely agrees with intuition.",
                              "Keep the user interface responsive and do the heavy work in small steps.",
                              "Test on the slowest machine you can find, with the smallest screen.",
                              "Read the documentation twice; the second time you notice the footnotes.",
                              "A naïve first version that works beats a clever one that almost does."};

QString sentence(Words& w, const ArticleRow& a, int k)
{
    // Consecutive k values rotate through the three templates. For id 4 and k from 1 to 4 the
    // remainders are 2, 0, 1, 2. A negative remainder falls to the default.
    switch ((a.id + k) % 3) {
    case 0:
        return QStringLiteral("A call to %1 inside %2 %3 once the buffer is sized before the loop.")
            .arg(w.pick(Functions), w.pick(Things), w.pick(Results));
    case 1:
        return QStringLiteral("Readers in %1 wrote that %2 with %3 %4.")
            .arg(w.pick(Places), w.pick(Things), w.pick(Products), w.pick(Results));
    default:
        return QStringLiteral("With %1, the example replaces %2 by %3, and the program %4.")
            .arg(w.pick(Products), w.pick(Functions), w.pick(Functions), w.pick(Results));
    }
}

} // namespace

QStringList demoArticleParagraphs(const ArticleRow& a)
{
    Words w(quint32(a.id));
    QStringList paragraphs;
    // The last word of the title in lower case: "Using the Registry" gives "registry". A title
    // that is empty or ends in a space gives an empty topic, and the closing paragraph is left
    // out.
    const QString topic = a.title.section(QLatin1Char(' '), -1).toLower();
    paragraphs.append(QStringLiteral("This piece begins where the summary ends. We built the example in %1 with %2, "
                                     "and it calls %3 at the heart of %4.")
                          .arg(w.pick(Places), w.pick(Products), w.pick(Functions), w.pick(Things)));
    // Articles and reviews run longer than tips, clinic answers and the rest.
    const bool longPiece = a.type == QLatin1String("Article") || a.type == QLatin1String("Review");
    // The count includes the opening paragraph, hence the loop from 1, but not the closing one. An
    // article with id 5 gets 4 + 2 = 6, so with a topic it has seven paragraphs; a short piece has
    // three.
    const int count = longPiece ? 4 + int(a.id % 3) : 2;
    for (int p = 1; p < count; ++p) {
        QString paragraph;
        // Each paragraph starts one template later than the one before, because p shifts k.
        for (int s = 0; s < 4; ++s)
            paragraph += sentence(w, a, p + s) + QLatin1Char(' ');
        // Only the last built paragraph ends in advice. The space after each sentence separates
        // it; elsewhere trimming removes that space.
        if (p == count - 1)
            paragraph += w.pick(Advice);
        paragraphs.append(paragraph.trimmed());
    }
    if (!topic.isEmpty())
        paragraphs.append(QStringLiteral("More on %1 in the next issue; the companion disk holds the full source of "
                                         "every listing printed here.")
                              .arg(topic));
    return paragraphs;
}

} // namespace vantry
