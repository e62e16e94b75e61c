#include "ResultListBench.h"
#include "ProgramDriver.h"
#include "RawBaselines.h"
#include "BenchTable.h"
#include "SizeScenarios.h"

#include "browser/MainWindow.h"
#include "data/Query.h"
#include "results/ResultListModel.h"
#include "results/ResultListWindow.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <string>

namespace vantry::bench {
namespace {

const char* const ColumnNames[ListColumnCount] = {"Issue", "Month and Year", "Page", "Type", "Title", "Authors"};
const char* const AllSql = "SELECT * FROM ARTICLE ORDER BY \"Issue #\", \"Page Number\"";

// The raw engine's reading of the screen of rows that starts at `first`.
double rawScreen(RawSession& raw, int first, int rows)
{
    const auto start = Clock::now();
    raw.runToLastRow(std::string(AllSql) + " LIMIT " + std::to_string(rows) + " OFFSET " + std::to_string(first));
    return millisecondsSince(start);
}

// The engine's own ordered statement for each column's order.
std::string rawOrder(int column)
{
    switch (column) {
    case PageColumn: return "\"Article Type\" = 'Disk', \"Page Number\"";
    case TypeColumn: return "\"Article Type\" COLLATE NOCASE";
    case TitleColumn: return "\"Title\" COLLATE NOCASE";
    case AuthorsColumn: return "(SELECT NAME FROM AUTHOR WHERE \"AUTHOR ID\" = \"Author 1\") COLLATE NOCASE";
    default: return "\"Issue #\"";
    }
}

int screenRows(QTableView* table) { return table->viewport()->height() / table->verticalHeader()->defaultSectionSize() + 1; }

int firstShownRow(QTableView* table) { return table->rowAt(0); }

} // namespace

std::map<int, SideBySide> timeSorts(ResultListWindow& window, RawSession& raw, const QString& condition, int rounds,
                                    PeakTracker& peak, long& peakKb)
{
    std::map<int, SideBySide> sorts;
    QTableView* table = window.table();
    QHeaderView* header = table->horizontalHeader();
    for (const int column : {int(IssueColumn), int(PageColumn), int(TypeColumn), int(TitleColumn), int(AuthorsColumn)})
        for (int i = 0; i < rounds; ++i) {
            header->setSortIndicator(-1, Qt::AscendingOrder);
            settle();
            peak.start();
            const auto start = Clock::now();
            header->setSortIndicator(column, Qt::AscendingOrder);
            table->viewport()->repaint();
            sorts[column].program.push_back(millisecondsSince(start));
            peakKb = std::max(peakKb, peak.stop());
            const auto rawStart = Clock::now();
            raw.runToLastRow("SELECT \"Article ID\" FROM ARTICLE" + (condition.isEmpty() ? std::string() : " WHERE " + condition.toStdString())
                             + " ORDER BY " + rawOrder(column));
            sorts[column].baseline.push_back(millisecondsSince(rawStart));
        }
    return sorts;
}

ResultListTimes timeResultList(ProgramSession& session, RawSession& raw, int rounds, PeakTracker& peak)
{
    ResultListTimes times;
    MainWindow* form = session.form();
    const int count = form->articleQuery()->rowCount();
    int rows = 30;

    // 1. Open: a fresh window each round, up to its first screen painted.
    peak.start();
    times.open = alternate(rounds,
                           [&] {
                               const auto start = Clock::now();
                               ResultListWindow window(form->articleQuery(), form->authorList());
                               window.show();
                               window.repaint();
                               const double ms = millisecondsSince(start);
                               rows = screenRows(window.table());
                               settle();
                               return ms;
                           },
                           [&] { return rawScreen(raw, 0, rows); });

    ResultListWindow window(form->articleQuery(), form->authorList());
    window.show();
    window.repaint();
    settle();
    settle(); // what the first paint posted: a person's first key comes later still
    times.openPeakKb = peak.stop();
    QTableView* table = window.table();

    // 2. Page Down from the top, one step at a time, each repainted as a user sees it.
    peak.start();
    const int steps = std::min(200, count / std::max(1, rows));
    for (int i = 0; i < steps; ++i) {
        const int first = firstShownRow(table);
        times.pageDown.baseline.push_back(rawScreen(raw, first + rows, rows));
        const auto start = Clock::now();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QApplication::sendEvent(table, &press);
        table->viewport()->repaint();
        times.pageDown.program.push_back(millisecondsSince(start));
    }

    times.pageDownPeakKb = peak.stop();

    // 3. The scroll bar's thumb dragged to each tenth of the list, the end last.
    peak.start();
    QScrollBar* bar = table->verticalScrollBar();
    bool atEnd = count <= rows;
    for (int round = 0; round < std::max(1, rounds / 2); ++round)
        for (int tenth = 1; tenth <= 10; ++tenth) {
            const int value = int(qint64(bar->maximum()) * tenth / 10);
            const auto start = Clock::now();
            bar->setValue(value);
            table->viewport()->repaint();
            times.thumb.program.push_back(millisecondsSince(start));
            times.thumb.baseline.push_back(rawScreen(raw, std::max(0, firstShownRow(table)), rows));
            atEnd = atEnd || table->rowAt(table->viewport()->height() - 1) == count - 1;
            bar->setValue(0);
            table->viewport()->repaint();
        }

    times.thumbPeakKb = peak.stop();

    // 4. Type-ahead on the title in the main window's order: words typed letter by
    // letter from the top, one of them a miss that goes round the whole list. The
    // titles are read on a thread of their own once the list is painted; the first
    // key waits for what is left of that. The floor is the engine finding the
    // first title in the main window's order that begins with the letters typed.
    peak.start();
    {
        // Beginnings of titles from all over the list, and a miss.
        QStringList words;
        for (const int part : {7, 3, 2})
            words << table->model()->index(count * (part - 1) / part, TitleColumn).data().toString().left(6);
        words << QStringLiteral("Qqqq");
        bool first = true;
        double worst = 0;
        for (int round = 0; round < std::max(1, rounds / 2); ++round)
            for (const QString& word : words) {
                window.table()->keyboardSearch(QString()); // a new word
                table->setCurrentIndex(table->model()->index(0, TitleColumn));
                for (qsizetype n = 1; n <= word.size(); ++n) {
                    const QChar letter = word[n - 1];
                    QKeyEvent key(QEvent::KeyPress, Qt::Key(letter.toUpper().unicode()), Qt::NoModifier, QString(letter));
                    const auto start = Clock::now();
                    QApplication::sendEvent(table, &key);
                    table->viewport()->repaint();
                    const double ms = millisecondsSince(start);
                    if (first) {
                        times.typeAheadFirstKeyMs = ms;
                        first = false;
                        continue;
                    }
                    worst = std::max(worst, ms);
                    times.typeAhead.program.push_back(ms);
                    const auto rawStart = Clock::now();
                    raw.runToLastRow("SELECT \"Article ID\" FROM ARTICLE WHERE \"Title\" LIKE '" + word.left(n).toStdString()
                                     + "%' ORDER BY \"Issue #\", \"Page Number\" LIMIT 1");
                    times.typeAhead.baseline.push_back(millisecondsSince(rawStart));
                }
                const QString found = table->currentIndex().data().toString();
                if (word != QLatin1String("Qqqq") && !found.startsWith(word, Qt::CaseInsensitive))
                    times.typeAheadNote += QStringLiteral(" %1 NOT FOUND").arg(word);
            }
        times.typeAheadNote = QStringLiteral("first key (reads the titles) %1 ms; goal <= 16.7 ms a key, worst %2 ms: %3")
                                  .arg(times.typeAheadFirstKeyMs, 0, 'f', 1)
                                  .arg(worst, 0, 'f', 2)
                                  .arg(worst <= 16.7 ? "ok" : "MISS")
            + times.typeAheadNote;
    }
    times.typeAheadPeakKb = peak.stop();

    // 5. Sorting by each column: the whole list is ordered once a click. The peak is
    // the program's sort alone: the raw side's own sort comes after it.
    const int sortRounds = count >= 1000000 ? 1 : 3;
    times.sorts = timeSorts(window, raw, QString(), sortRounds, peak, times.sortPeakKb);
    times.sort = times.sorts[TitleColumn];
    const bool sorted = window.model()->sortColumn() == AuthorsColumn && window.model()->rowCount() == count;

    double worstStep = 0;
    for (double ms : times.pageDown.program)
        worstStep = std::max(worstStep, ms);
    double worstThumb = 0;
    for (double ms : times.thumb.program)
        worstThumb = std::max(worstThumb, ms);
    times.note = QStringLiteral("%1 rows a screen, %2 Page Down steps (worst %3 ms), worst thumb %4 ms")
                     .arg(rows)
                     .arg(steps)
                     .arg(worstStep, 0, 'f', 2)
                     .arg(worstThumb, 0, 'f', 2);
    // The goals are times a person notices, not ratios to the engine.
    times.openNote = QStringLiteral("goal <= 50 ms: %1").arg(median(times.open.program) <= 50 ? "ok" : "MISS");
    times.stepNote = QStringLiteral("goal <= 16.7 ms a step, worst: %1").arg(worstStep <= 16.7 ? "ok" : "MISS");
    times.thumbNote = QStringLiteral("goal <= 16.7 ms a step, worst: %1").arg(worstThumb <= 16.7 ? "ok" : "MISS");
    if (!atEnd)
        times.note += QStringLiteral(" THUMB NEVER REACHED THE END");
    if (!sorted)
        times.note += QStringLiteral(" NOT SORTED");
    return times;
}

int runResultListChild(const QString& dir, const CollectionSize& size)
{
    const int rounds = size.articles >= 100000 ? 5 : size.articles >= 10000 ? 7 : 11;
    RecordingBoxes boxes;
    ScriptedDialogs dialogs;
    ProgramSession session(dir);
    settle();
    const long withProgram = residentKb();
    RawSession raw(dir); // no authors: it reads screens of rows and sorts ids
    settle();
    const long rawShareKb = residentKb() - withProgram;
    PeakTracker peak; // from here: the program's session is open, with the raw connection
    long programPeakKb = 0;
    if (wanted("result list")) {
        const ResultListTimes list = timeResultList(session, raw, rounds, peak);
        const char* name = size.name;
        emitRow("result list open", name, list.open, list.openPeakKb, list.openNote + ", " + list.note + checkBoxes(boxes));
        emitRow("result list Page Down", name, list.pageDown, list.pageDownPeakKb, list.stepNote);
        emitRow("result list scroll bar", name, list.thumb, list.thumbPeakKb, list.thumbNote);
        emitRow("result list type-ahead key", name, list.typeAhead, list.typeAheadPeakKb, list.typeAheadNote);
        for (const auto& [column, sort] : list.sorts)
            emitRow(qPrintable(QStringLiteral("sort by %1").arg(QLatin1String(ColumnNames[column]))),
                    name, sort, list.sortPeakKb, QString());
        // The same in the matches of a query for a type.
        session.query([](QueryDialog* d) { chooseArticleType(d, QStringLiteral("Tip")); });
        {
            ResultListWindow window(session.form()->articleQuery(), session.form()->authorList());
            window.show();
            window.repaint();
            settle();
            long tipPeakKb = 0;
            const int tipRounds = size.articles >= 1000000 ? 1 : 3;
            for (const auto& [column, sort] :
                 timeSorts(window, raw, QString::fromLatin1(TipCondition), tipRounds, peak, tipPeakKb)) {
                const bool sorted = window.model()->rowCount() == session.form()->articleQuery()->rowCount();
                emitRow(qPrintable(QStringLiteral("sort by %1 in Tip").arg(QLatin1String(ColumnNames[column]))),
                        name, sort, tipPeakKb, sorted ? QString() : QStringLiteral("NOT SORTED"));
            }
            programPeakKb = std::max(programPeakKb, tipPeakKb);
        }
        programPeakKb = std::max({programPeakKb, list.openPeakKb, list.pageDownPeakKb, list.thumbPeakKb, list.sortPeakKb});
    }
    peak.stop(); // the raw side's last sort too
    // The whole child, the raw connection's share at its opening, and the program side's highest step.
    std::printf("PEAK\t%s list\t%ld\t%llu\t%ld\t%ld\n", size.name, peak.overall(),
                static_cast<unsigned long long>(raw.sink()), rawShareKb, programPeakKb);
    return 0;
}

} // namespace vantry::bench
