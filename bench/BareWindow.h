#pragma once
#include "RawBaselines.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStringListModel;
class QTabBar;

namespace vantry::bench {

// The floor a move is measured against: plain Qt widgets of the same kinds and
// places as the main window's (tool buttons, line edits, labels, two text
// boxes, a keyword grid, the author tabs), filled with the texts the raw
// engine read. Also the whole window of the minimal start-up program.
class BareWindow final : public QWidget {
public:
    explicit BareWindow(const QString& title);

    // Shows the session's current article with its first author.
    void showArticle(RawSession& raw, const QString& status);
    // Shows author `tab` of the article last shown.
    void showAuthor(RawSession& raw, int tab);

private:
    QLineEdit* edit(int x, int y, int w);
    QLabel* label(const QString& text, int x, int y);

    QLineEdit* title_;
    QLabel* status_;
    QLineEdit* type_;
    QLineEdit* issue_;
    QLineEdit* monthYear_;
    QLineEdit* page_;
    QPlainTextEdit* summary_;
    QLabel* directory_;
    QLabel* articleId_;
    QLineEdit* authorName_;
    QPlainTextEdit* biography_;
    QStringListModel* keywords_;
    QTabBar* authorTabs_;
};

// The floor the viewer is measured against: a window with one plain text box
// (no wrapping, a fixed font) of the viewer's size.
class BareViewer final : public QWidget {
public:
    BareViewer();
    // The file read and decoded (UTF-8, else Latin-1; CR LF to LF), its lines
    // grouped 64 to a block as the viewer does, shown and painted; the characters shown.
    qsizetype showFile(const QString& fileName);

private:
    QPlainTextEdit* text_;
};

} // namespace vantry::bench
