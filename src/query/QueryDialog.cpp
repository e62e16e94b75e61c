#include "query/QueryDialog.h"
#include "widgets/Guard.h"
#include "widgets/HelpViewer.h"
#include "widgets/ScreenFit.h"
#include "widgets/WindowPlacement.h"
#include "query/AuthorListModel.h"
#include "query/KeywordList.h"
#include "query/NumberBox.h"
#include "query/QueryDialogAccess.h"
#include "query/QueryDialogFont.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStringListModel>

#include <algorithm>
#include <exception>
#include <vector>

namespace vantry {
namespace {

constexpr int CollapsedHeight = 210;
constexpr int EnlargedHeight = 385;

// Selects `index` without running the list's change handler.
void selectQuietly(QComboBox* list, int index)
{
    // Otherwise currentIndexChanged would lead back through listChanged to the check box whose
    // click is still being handled.
    const QSignalBlocker blocker(list);
    list->setCurrentIndex(index);
}

} // namespace


QueryDialog::QueryDialog(const AuthorList& authors, const QString& databaseDir, QWidget* parent)
    : QDialog(parent), databaseDir_(databaseDir)
{
    setObjectName(QStringLiteral("QueryDlg"));
    setWindowTitle(QStringLiteral("Query Dialog"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setFont(queryDialogFont());
    buildControls();
    for (QCheckBox* check : {typeCheck_, issueCheck_, authorCheck_, keywordCheck_, keySearchCheck_})
        check->resize(std::max(check->width(), check->sizeHint().width()), check->height()); // the whole caption
    connectHandlers();
    setUpQueryDialogAccess(this);
    guarded([&] { fillAuthorList(authors); });
}

// The worker threads are stopped or waited for before the controls go.
QueryDialog::~QueryDialog() = default;

void QueryDialog::connectHandlers()
{
    // toggled: the click handler runs for a user's click and for a tick set
    // from code, and only when the tick changes.
    connectGuarded(typeCheck_, &QCheckBox::toggled, this, [this](bool) { typeCheckClicked(); });
    connectGuarded(issueCheck_, &QCheckBox::toggled, this, [this](bool) { issueCheckClicked(); });
    connectGuarded(authorCheck_, &QCheckBox::toggled, this, [this](bool) { authorCheckClicked(); });
    connectGuarded(keywordCheck_, &QCheckBox::toggled, this, [this](bool) { keywordCheckClicked(); });
    connectGuarded(keySearchCheck_, &QCheckBox::toggled, this, [this](bool) { keySearchCheckClicked(); });
    // Selections changed from code are made with the list's signals blocked.
    connectGuarded(typeList_, &QComboBox::currentIndexChanged, this, [this](int) { typeChanged(); });
    connectGuarded(authorBox_, &QComboBox::currentIndexChanged, this, [this](int) { authorChanged(); });
    connectGuarded(keywordList_, &QComboBox::currentIndexChanged, this, [this](int) { keywordChanged(); });
    connectGuarded(issueNumberBox_, &NumberBox::changed, this, [this] { issueNumberChanged(); });
    connectGuarded(keywordSearchEdit_, &QLineEdit::textChanged, this, [this](const QString&) { keywordSearchChanged(); });

    connectGuarded(okButton_, &QPushButton::clicked, this, [this](bool) {
        composeStatement(okButton_);
        accept();
    });
    connectGuarded(helpButton_, &QPushButton::clicked, this, [this](bool) { composeStatement(helpButton_); });
    connectGuarded(cancelButton_, &QPushButton::clicked, this, [this](bool) { reject(); });

    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setContext(Qt::WindowShortcut);
    connectGuarded(help, &QShortcut::activated, this, [] { showHelp(HelpContext); });
}

int QueryDialog::screenDpi() const
{
    const QScreen* s = screen();
    return s ? qRound(s->logicalDotsPerInch()) : 96;
}

// The dialog's heights are outer heights. The client keeps at least the room its
// controls need, for window frames taller than the ones the heights allow for.
void QueryDialog::setOuterHeight(int heightAt96Dpi)
{
    heightAt96Dpi_ = heightAt96Dpi;
    const int outer = screenDpi() * heightAt96Dpi / 96;
    // Set before the window manager frames the window at its first showing: the frame it will get.
    const QMargins margins = expectedFrame(this);
    const int frame = margins.top() + margins.bottom();
    // On a screen too low for it, the statement box gives up room and scrolls.
    const int room = screen() ? screen()->availableGeometry().height() - frame : outer;
    statementBox_->setGeometry(3, 192, 360, std::clamp(room - 192 - 4, 48, 161));
    const int needed = heightAt96Dpi == EnlargedHeight ? statementBox_->geometry().bottom() + 4
                                                       : okButton_->geometry().bottom() + 6;
    setFixedSize(366, std::min(std::max(outer - frame, needed), std::max(room, needed)));
    // Uncovered only by the enlarged height, also where the window has no frame.
    statementBox_->setVisible(heightAt96Dpi == EnlargedHeight);
}

void QueryDialog::fillAuthorList(const AuthorList& authors)
{
    setOuterHeight(CollapsedHeight);
    // Ordered by the padded entry texts; each item shows the whole name and holds the id as its data.
    authorModel_ = new AuthorListModel(authors, authorBox_);
    authorModel_->setUpBox(authorBox_); // the box deletes the model it made itself
}

void QueryDialog::setKeywords(const QStringList& keywords)
{
    // Replacing the strings can move the selection; unblocked, that would reach KeywordChange and
    // could tick the box.
    const QSignalBlocker blocker(keywordList_);
    keywordModel_->setStringList(keywords);
    keywordList_->setCurrentIndex(-1);
}

void QueryDialog::readKeywordsOnce()
{
    if (keywordList_->count() > 0)
        return;
    KeywordListing listing;
    if (keywordsAhead_) {
        listing = keywordsAhead_->take();
        keywordsAhead_.reset();
    } else {
        listing = readKeywordList(databaseDir_);
    }
    setKeywords(listing.keywords);
    if (listing.failure)
        std::rethrow_exception(listing.failure);
}

void QueryDialog::prepareInBackground()
{
    finishLists();
    authorModel_->prepareInBackground();
    // Neither a second call nor one made after the list is filled starts another reading.
    if (!keywordsAhead_ && keywordList_->count() == 0)
        keywordsAhead_ = std::make_unique<KeywordListAhead>(databaseDir_);
}

void QueryDialog::showEvent(QShowEvent* event)
{
    finishLists();
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    setOuterHeight(heightAt96Dpi_);
    centreOnScreen(this);
    okButton_->setFocus();
    guarded([this] { readKeywordsOnce(); });
}

QueryCriteria QueryDialog::criteria() const
{
    QueryCriteria c;
    c.type = typeCheck_->isChecked();
    c.issue = issueCheck_->isChecked();
    c.author = authorCheck_->isChecked();
    c.keyword = keywordCheck_->isChecked();
    c.search = keySearchCheck_->isChecked();
    c.typeText = typeList_->currentText();
    c.issueText = issueNumberBox_->text();
    // With no author selected the data is an invalid QVariant, which converts to 0.
    c.authorId = authorBox_->currentData(Qt::UserRole).toLongLong();
    c.keywordText = keywordList_->currentText();
    c.searchText = keywordSearchEdit_->text();
    return c;
}

void QueryDialog::composeStatement(const QAbstractButton* pressed)
{
    if (pressed == helpButton_)
        setOuterHeight(EnlargedHeight);
    composed_ = criteria();
    const BuiltStatement built = buildQueryStatement(composed_);
    statement_ = built.lines;
    // Laid out only where it can be read: the collapsed dialog hides the box.
    if (!statementBox_->isHidden())
        statementBox_->setPlainText(statement_.join(QLatin1Char('\n')));
    if (pressed == okButton_)
        statementNarrows_ = built.narrows;
}

QStringList QueryDialog::statementLines() const { return statement_; }

void QueryDialog::clearCriteria()
{
    for (QCheckBox* check : {typeCheck_, issueCheck_, authorCheck_, keywordCheck_, keySearchCheck_})
        check->setChecked(false);
}

// Unticking drops the selection; ticking picks the first entry unless one is chosen. When the user
// picks index 2, listChanged ticks the box, this runs, finds index 2 and leaves the choice alone.
void QueryDialog::listCheckClicked(QCheckBox* check, QComboBox* list)
{
    if (!check->isChecked()) {
        selectQuietly(list, -1);
        return;
    }
    if (list->currentIndex() >= 0)
        return;
    if (list->count() == 0) {
        // With nothing to choose, the tick is taken back; that toggles the box again and ends in
        // the unticked branch above.
        check->setChecked(false);
        return;
    }
    selectQuietly(list, 0);
}

void QueryDialog::listChanged(QCheckBox* check, QComboBox* list) { check->setChecked(list->currentIndex() >= 0); }

void QueryDialog::typeCheckClicked() { listCheckClicked(typeCheck_, typeList_); }
void QueryDialog::typeChanged() { listChanged(typeCheck_, typeList_); }
void QueryDialog::authorCheckClicked() { listCheckClicked(authorCheck_, authorBox_); }
void QueryDialog::authorChanged() { listChanged(authorCheck_, authorBox_); }
void QueryDialog::keywordCheckClicked() { listCheckClicked(keywordCheck_, keywordList_); }
void QueryDialog::keywordChanged() { listChanged(keywordCheck_, keywordList_); }

void QueryDialog::issueCheckClicked()
{
    if (issueCheck_->isChecked()) {
        if (issueNumberBox_->value() == 0)
            issueNumberBox_->setValue(1);
    } else {
        issueNumberBox_->setValue(0);
    }
}

void QueryDialog::issueNumberChanged() { issueCheck_->setChecked(issueNumberBox_->value() > 0); }

void QueryDialog::keySearchCheckClicked()
{
    if (!keySearchCheck_->isChecked())
        keywordSearchEdit_->clear();
}

void QueryDialog::keywordSearchChanged()
{
    if (!keywordSearchEdit_->text().isEmpty())
        keySearchCheck_->setChecked(true);
}

} // namespace vantry
