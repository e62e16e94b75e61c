/*
 * Shows a RawSession's current article in plain Qt widgets at fixed places, and a text file in a
 * plain text box. The BareWindow constructor makes the widgets once; showArticle() then puts the
 * article's columns, keywords and author tabs into them and ends in showAuthor(), which fills in
 * the name and biography. Both read raw.shown(), so the session has to stand on the wanted article
 * before either is called. BareViewer stands apart from this and needs no session.
 */
#include "BareWindow.h"

#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QStringDecoder>
#include <QStringListModel>
#include <QTextDocument>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>

namespace vantry::bench {
namespace {

QString text(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

} // namespace

BareWindow::BareWindow(const QString& title)
{
    setWindowTitle(title);
    resize(492, 430);
    const char* const buttons[] = {"|<", "<", ">", ">|", "Query", "Clear", "View", "Source", "?", "X"};
    const int lefts[] = {8, 30, 52, 74, 117, 169, 231, 283, 429, 461};
    // The first four buttons are 22 wide and touch one another (8, 30, 52, 74); the others are 46
    // wide. The three arrays are read by the same index and must stay equally long.
    for (int i = 0; i < 10; ++i) {
        auto* b = new QToolButton(this);
        b->setText(QString::fromLatin1(buttons[i]));
        b->setGeometry(lefts[i], 8, i < 4 ? 22 : 46, 25);
    }
    label(QStringLiteral("Title:"), 6, 47);
    title_ = edit(6, 62, 468);
    status_ = label(QString(), 404, 47);
    label(QStringLiteral("Article Type:"), 6, 85);
    type_ = edit(6, 100, 100);
    label(QStringLiteral("Issue #"), 124, 85);
    issue_ = edit(124, 100, 50);
    monthYear_ = edit(184, 100, 200);
    label(QStringLiteral("Page Number:"), 404, 85);
    page_ = edit(404, 100, 70);
    label(QStringLiteral("Article Summary:"), 6, 123);
    summary_ = new QPlainTextEdit(this);
    summary_->setReadOnly(true);
    summary_->setGeometry(6, 138, 468, 80);
    label(QStringLiteral("Disk Files Directory:"), 203, 123);
    directory_ = label(QString(), 300, 123);
    label(QStringLiteral("Article ID:"), 384, 123);
    articleId_ = label(QString(), 446, 123);
    authorTabs_ = new QTabBar(this);
    authorTabs_->setGeometry(8, 222, 300, 22);
    label(QStringLiteral("Author:"), 8, 248);
    authorName_ = edit(8, 264, 300);
    biography_ = new QPlainTextEdit(this);
    biography_->setReadOnly(true);
    biography_->setGeometry(8, 288, 300, 130);
    // The grid shows this model, so showArticle() only has to replace the model's list and never
    // touches the view.
    keywords_ = new QStringListModel(this);
    auto* grid = new QTableView(this);
    grid->setModel(keywords_);
    grid->setGeometry(316, 222, 160, 196);
}

QLineEdit* BareWindow::edit(int x, int y, int w)
{
    auto* e = new QLineEdit(this);
    e->setReadOnly(true);
    e->setGeometry(x, y, w, 20);
    return e;
}

QLabel* BareWindow::label(const QString& caption, int x, int y)
{
    auto* l = new QLabel(caption, this);
    l->move(x, y);
    return l;
}

void BareWindow::showArticle(RawSession& raw, const QString& status)
{
    const RawSession::Shown& a = raw.shown();
    // The highest column read below is 9. With fewer than ten the window keeps what it showed
    // before, the status included.
    if (a.columns.size() < 10)
        return;
    status_->setText(status);
    // label() only moves a label, and nothing lays it out afterwards, so it must be resized by
    // hand or a longer text would be cut off.
    status_->adjustSize();
    title_->setText(text(a.columns[3]));
    // setText() leaves the cursor at the end, which would scroll a long title out of view at its
    // start.
    title_->setCursorPosition(0);
    type_->setText(text(a.columns[1]));
    issue_->setText(text(a.columns[7]));
    monthYear_->setText(QStringLiteral("Issue ") + text(a.columns[7]));
    page_->setText(text(a.columns[8]));
    summary_->setPlainText(text(a.columns[9]));
    directory_->setText(text(a.columns[2]));
    directory_->adjustSize();
    articleId_->setText(text(a.columns[0]));
    articleId_->adjustSize();
    QStringList keywords;
    keywords.reserve(qsizetype(a.keywords.size()));
    for (const std::string& k : a.keywords)
        keywords.append(text(k));
    keywords_->setStringList(keywords);
    {
        // Taking tabs out and putting them in changes the current tab, and currentChanged would be
        // sent for these passing states.
        const QSignalBlocker blocker(authorTabs_);
        while (authorTabs_->count() > 0)
            authorTabs_->removeTab(0);
        // Tabs are added in the order of authorIds, so a tab's number is also the index
        // showAuthor() uses there.
        for (std::int64_t id : a.authorIds)
            authorTabs_->addTab(text(raw.author(id).name));
    }
    showAuthor(raw, 0);
}

void BareWindow::showAuthor(RawSession& raw, int tab)
{
    const RawSession::Shown& a = raw.shown();
    // Also the path for an article without authors: showArticle() passes 0, the list is empty, and
    // the last article's author is cleared away.
    if (tab < 0 || size_t(tab) >= a.authorIds.size()) {
        authorName_->clear();
        biography_->clear();
        return;
    }
    {
        // The texts are set right here, so no currentChanged is wanted for a tab chosen by code.
        const QSignalBlocker blocker(authorTabs_);
        authorTabs_->setCurrentIndex(tab);
    }
    const RawSession::Author& author = raw.author(a.authorIds[size_t(tab)]);
    authorName_->setText(text(author.name));
    authorName_->setCursorPosition(0);
    biography_->setPlainText(text(author.bio));
}

BareViewer::BareViewer() : text_(new QPlainTextEdit(this))
{
    resize(821, 579);
    text_->setGeometry(0, 40, 821, 539);
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

qsizetype BareViewer::showFile(const QString& fileName)
{
    QFile file(fileName);
    // On failure the box keeps its earlier text and the window is not shown.
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    // Stateless makes a sequence cut off at the end of the file an error too, instead of being
    // held back for more input. Latin-1 then takes over, where each byte is a character and
    // decoding cannot fail.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Both separators are one character, so they can be swapped in place without moving the text.
    // Newlines 64, 128 and so on stay and end a block; the others become line separators inside
    // one. 130 newlines thus give three blocks instead of 131.
    QChar* c = text.data();
    QChar* const end = c + text.size();
    for (int line = 0; c != end; ++c)
        if (*c == u'\n' && ++line % 64 != 0)
            *c = QChar::LineSeparator;
    text_->setPlainText(text);
    show();
    // Paints before returning, so a caller timing this function has the drawing in its time.
    repaint();
    // The count includes the document's closing paragraph mark, so an empty file gives 1, which
    // keeps it apart from the -1 of a failed open.
    return text_->document()->characterCount();
}

} // namespace vantry::bench
