#pragma once
// The program on a small collection whose titles are out of every other order,
// with the result list's controls at hand, for the result list's tests.
#include "MainWindowProgram.h"
#include "results/ResultListModel.h"
#include "results/ResultListWindow.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

namespace vantry::testing {

// Titles out of every other order; two articles share issue 2, page 5, so the
// main window's order (issue, page) decides between them by the table's order.
inline CollectionData listCollection()
{
    CollectionData d;
    d.authors = {{1, "Zoe Zimmer", ""}, {2, "Al Ames", ""}, {3, "mia Moss", ""}};
    auto article = [](qint64 id, const char* type, const char* title, qint64 issue, qint64 page, qint64 a1, qint64 a2) {
        ArticleRow r;
        r.id = id;
        r.type = QString::fromLatin1(type);
        r.title = QString::fromUtf8(title);
        r.issue = issue;
        r.page = page;
        r.author1 = a1;
        r.author2 = a2;
        return r;
    };
    d.articles = {article(10, "Tip", "delta", 2, 5, 1, 0),       article(11, "Article", "Bravo", 1, 9, 2, 1),
                  article(12, "Disk", "echo", 3, 120, 0, 0),     article(13, "Article", "alpha", 2, 5, 3, 0),
                  article(14, "Review", "Charlie", 1, 2, 2, 0),  article(15, "Tip", "Ärger", 4, 1, 0, 0)};
    return d;
}

// The titles in the main window's order: issue, then page, ties in table order.
inline const QStringList MainOrder{"Charlie", "Bravo", "delta", "alpha", "echo", "Ärger"};

class ResultListProgram : public MainWindowProgram {
public:
    explicit ResultListProgram(const CollectionData& data = listCollection()) : MainWindowProgram(data)
    {
        start();
        form()->move(0, 0);
        form()->show();
        (void)QTest::qWaitForWindowExposed(form());
        form()->activateWindow();
        (void)QTest::qWaitForWindowActive(form());
    }
    QString title() const { return child<QLineEdit>("EditTitle")->text(); }
    ResultListWindow* list() const { return form()->findChild<ResultListWindow*>(); }
    QTableView* table() const { return list()->findChild<QTableView*>("GridResultList"); }
    ResultListWindow* openByShortcut()
    {
        QTest::keyClick(child<QLineEdit>("EditTitle"), Qt::Key_L, Qt::ControlModifier);
        if (list())
            (void)QTest::qWaitForWindowExposed(list());
        return list();
    }
    QStringList shownTitles() const
    {
        QStringList titles;
        for (int row = 0; row < table()->model()->rowCount(); ++row)
            titles << table()->model()->index(row, TitleColumn).data().toString();
        return titles;
    }
    int currentRow() const { return table()->currentIndex().row(); }
    bool rowInView(int row) const
    {
        const QRect rect = table()->visualRect(table()->model()->index(row, 0));
        return rect.isValid() && table()->viewport()->rect().intersects(rect);
    }
};

inline void clickHeader(QTableView* table, int column)
{
    QHeaderView* header = table->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}


} // namespace vantry::testing
