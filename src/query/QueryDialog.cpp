#include "query/QueryDialog.h"
#include "data/Limits.h"
#include "browser/ButtonPictures.h"
#include "platform/Guard.h"
#include "platform/HelpViewer.h"
#include "query/AuthorListModel.h"
#include "query/KeywordList.h"
#include "query/NumberBox.h"
#include "query/QueryDialogAccess.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QStyle>
#include <QValidator>

#include <algorithm>
#include <exception>
#include <vector>

namespace vantry {
namespace {

const QString SqlCaption = QStringLiteral("&SQL");
constexpr int CollapsedHeight = 210;
constexpr int EnlargedHeight = 385;

// Shows every letter as its capital, typed, pasted or set from code.
class CapitalsValidator final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        for (qsizetype i = 0; i < input.size(); ++i) {
            const QChar c = input[i];
            if (c.isHighSurrogate() && i + 1 < input.size() && input[i + 1].isLowSurrogate()) {
                const char32_t upper = QChar::toUpper(QChar::surrogateToUcs4(c, input[i + 1]));
                if (QChar::requiresSurrogates(upper)) {
                    input[i] = QChar::highSurrogate(upper);
                    input[i + 1] = QChar::lowSurrogate(upper);
                }
                ++i;
            } else {
                input[i] = c.toUpper();
            }
        }
        return Acceptable;
    }
};

// Drop-down lists that open as a list of a few rows under the box: the menu-like
// popup some styles use sizes itself over every item and would stall on a
// list of 100,000 keywords.
class DropDownListStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QCheckBox* makeCheck(QWidget* parent, const char* name, const QString& caption, QRect geometry)
{
    auto* check = new QCheckBox(caption, parent);
    check->setObjectName(QString::fromLatin1(name));
    check->setGeometry(geometry);
    return check;
}

template <class Box>
Box* makeList(QWidget* parent, const char* name, QRect geometry)
{
    auto* list = new Box(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setGeometry(geometry);
    list->setEditable(false);
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list->setMaxVisibleItems(16);
    if (auto* view = qobject_cast<QListView*>(list->view()))
        view->setUniformItemSizes(true);
    return list;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, QRect geometry)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    return button;
}

// Selects `index` without running the list's change handler.
void selectQuietly(QComboBox* list, int index)
{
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
    // Where the named font is missing, one of its metric look-alikes keeps the
    // captions inside their fixed boxes; a wider stand-in would cut them.
    QFont font(QStringLiteral("MS Sans Serif"), 8, QFont::Bold);
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Arial"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Nimbus Sans"),
                      QStringLiteral("Helvetica")});
    font.setStyleHint(QFont::SansSerif);
    setFont(font);
    buildControls();
    for (QCheckBox* check : {typeCheck_, issueCheck_, authorCheck_, keywordCheck_, keySearchCheck_})
        check->resize(std::max(check->width(), check->sizeHint().width()), check->height()); // the whole caption
    connectHandlers();
    setUpQueryDialogAccess(this);
    guarded([&] { FormCreate(authors); });
}

// The worker threads are stopped or waited for before the controls go.
QueryDialog::~QueryDialog() = default;

void QueryDialog::buildControls()
{
    typeCheck_ = makeCheck(this, "CheckArticleType", QStringLiteral("Article Type:"), {7, 16, 97, 17});
    typeList_ = makeList<QComboBox>(this, "ArticleType", {130, 16, 225, 20});
    typeList_->addItems({QStringLiteral("Article"), QStringLiteral("Review"), QStringLiteral("Tip"),
                           QStringLiteral("Clinic"), QStringLiteral("Disk"), QStringLiteral("Misc")});
    selectQuietly(typeList_, -1);

    issueCheck_ = makeCheck(this, "CheckIssueNumber", QStringLiteral("QVR Issue #:"), {7, 44, 97, 17});
    issueNumberBox_ = new NumberBox(this);
    issueNumberBox_->setObjectName(QStringLiteral("IssueNumber"));
    issueNumberBox_->setGeometry(130, 42, 73, 26);
    issueNumberBox_->setRange(0, 100);

    authorCheck_ = makeCheck(this, "CheckAuthorName", QStringLiteral("Author Name:"), {7, 72, 97, 17});
    authorBox_ = makeList<QComboBox>(this, "AuthorName", {130, 72, 225, 20});

    keywordCheck_ = makeCheck(this, "CheckKeyword", QStringLiteral("Keyword Select:"), {7, 97, 114, 17});
    keywordList_ = makeList<QComboBox>(this, "Keyword", {130, 96, 225, 20});
    keywordModel_ = new QStringListModel(keywordList_);
    keywordList_->setModel(keywordModel_);

    keySearchCheck_ = makeCheck(this, "CheckKeySearch", QStringLiteral("Keyword Search:"), {7, 121, 114, 17});
    keywordSearchEdit_ = new QLineEdit(this);
    keywordSearchEdit_->setObjectName(QStringLiteral("KeywordSearch"));
    keywordSearchEdit_->setGeometry(130, 120, 225, 20);
    keywordSearchEdit_->setValidator(new CapitalsValidator(keywordSearchEdit_));
    keywordSearchEdit_->setMaxLength(limits::SearchTextLength);

    okButton_ = makeButton(this, "OKBtn", QStringLiteral("&OK"), {90, 152, 81, 27});
    okButton_->setIcon(buttonPicture(ButtonPicture::Check));
    okButton_->setDefault(true);
    cancelButton_ = makeButton(this, "CancelBtn", QStringLiteral("&Cancel"), {182, 152, 81, 27});
    helpButton_ = makeButton(this, "HelpBtn", SqlCaption, {274, 152, 81, 27});
    helpButton_->setIcon(buttonPicture(ButtonPicture::Statement));

    statementBox_ = new QPlainTextEdit(this);
    statementBox_->setObjectName(QStringLiteral("Memo1"));
    statementBox_->setGeometry(3, 192, 360, 161);
    statementBox_->setReadOnly(true);
    statementBox_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont fixed(QStringLiteral("Courier New"), 9, QFont::Normal);
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setFixedPitch(true);
    statementBox_->setFont(fixed);
    statementBox_->setLineWrapMode(QPlainTextEdit::NoWrap);
    statementBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    statementBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    statement_ = {QStringLiteral("SELECT * FROM ARTICLE")};
    statementBox_->setPlainText(statement_.join(QLatin1Char('\n')));

    // Made after the controls so that it is deleted after them.
    auto* listStyle = new DropDownListStyle;
    listStyle->setParent(this);
    for (QComboBox* list : {typeList_, authorBox_, keywordList_})
        list->setStyle(listStyle);
}

void QueryDialog::connectHandlers()
{
    // toggled: the click handler runs for a user's click and for a tick set
    // from code, and only when the tick changes.
    connectGuarded(typeCheck_, &QCheckBox::toggled, this, [this](bool) { CheckArticleTypeClick(); });
    connectGuarded(issueCheck_, &QCheckBox::toggled, this, [this](bool) { CheckIssueNumberClick(); });
    connectGuarded(authorCheck_, &QCheckBox::toggled, this, [this](bool) { CheckAuthorNameClick(); });
    connectGuarded(keywordCheck_, &QCheckBox::toggled, this, [this](bool) { CheckKeywordClick(); });
    connectGuarded(keySearchCheck_, &QCheckBox::toggled, this, [this](bool) { CheckKeySearchClick(); });
    // Selections changed from code are made with the list's signals blocked.
    connectGuarded(typeList_, &QComboBox::currentIndexChanged, this, [this](int) { ArticleTypeChange(); });
    connectGuarded(authorBox_, &QComboBox::currentIndexChanged, this, [this](int) { AuthorNameChange(); });
    connectGuarded(keywordList_, &QComboBox::currentIndexChanged, this, [this](int) { KeywordChange(); });
    connectGuarded(issueNumberBox_, &NumberBox::changed, this, [this] { IssueNumberChange(); });
    connectGuarded(keywordSearchEdit_, &QLineEdit::textChanged, this, [this](const QString&) { KeywordSearchChange(); });

    connectGuarded(okButton_, &QPushButton::clicked, this, [this](bool) {
        BtnSQLClick(okButton_);
        accept();
    });
    connectGuarded(helpButton_, &QPushButton::clicked, this, [this](bool) { BtnSQLClick(helpButton_); });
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
    const int frame = std::max(0, frameGeometry().height() - geometry().height());
    // On a screen too low for it, the statement box gives up room and scrolls.
    const int room = screen() ? screen()->availableGeometry().height() - frame : outer;
    statementBox_->setGeometry(3, 192, 360, std::clamp(room - 192 - 4, 48, 161));
    const int needed = heightAt96Dpi == EnlargedHeight ? statementBox_->geometry().bottom() + 4
                                                       : okButton_->geometry().bottom() + 6;
    setFixedSize(366, std::min(std::max(outer - frame, needed), std::max(room, needed)));
    // Uncovered only by the enlarged height, also where the window has no frame.
    statementBox_->setVisible(heightAt96Dpi == EnlargedHeight);
}

void QueryDialog::FormCreate(const AuthorList& authors)
{
    setOuterHeight(CollapsedHeight);
    // Ordered by the padded entry texts; each item shows the whole name and holds the id as its data.
    authorModel_ = new AuthorListModel(authors, authorBox_);
    const QSignalBlocker blocker(authorBox_);
    authorBox_->setModel(authorModel_); // the box deletes the model it made itself
    authorBox_->setCurrentIndex(-1);
}

void QueryDialog::setKeywords(const QStringList& keywords)
{
    const QSignalBlocker blocker(keywordList_);
    keywordModel_->setStringList(keywords);
    keywordList_->setCurrentIndex(-1);
}

void QueryDialog::FormShow()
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
    authorModel_->prepareInBackground();
    if (!keywordsAhead_ && keywordList_->count() == 0)
        keywordsAhead_ = std::make_unique<KeywordListAhead>(databaseDir_);
}

void QueryDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    setOuterHeight(heightAt96Dpi_);
    if (const QScreen* s = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
    okButton_->setFocus();
    guarded([this] { FormShow(); });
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
    c.authorId = authorBox_->currentData(Qt::UserRole).toLongLong();
    c.keywordText = keywordList_->currentText();
    c.searchText = keywordSearchEdit_->text();
    return c;
}

void QueryDialog::BtnSQLClick(QObject* sender)
{
    auto* button = qobject_cast<QPushButton*>(sender);
    if (button && button->text() == SqlCaption)
        setOuterHeight(EnlargedHeight);
    const BuiltStatement built = buildQueryStatement(criteria());
    statement_ = built.lines;
    statementBox_->setPlainText(statement_.join(QLatin1Char('\n')));
    if (sender == okButton_)
        statementNarrows_ = built.narrows;
}

QStringList QueryDialog::statementLines() const { return statement_; }

void QueryDialog::clearCriteria()
{
    for (QCheckBox* check : {typeCheck_, issueCheck_, authorCheck_, keywordCheck_, keySearchCheck_})
        check->setChecked(false);
}

void QueryDialog::listCheckClicked(QCheckBox* check, QComboBox* list)
{
    if (!check->isChecked()) {
        selectQuietly(list, -1);
        return;
    }
    if (list->currentIndex() >= 0)
        return;
    if (list->count() == 0) {
        check->setChecked(false);
        return;
    }
    selectQuietly(list, 0);
}

void QueryDialog::listChanged(QCheckBox* check, QComboBox* list) { check->setChecked(list->currentIndex() >= 0); }

void QueryDialog::CheckArticleTypeClick() { listCheckClicked(typeCheck_, typeList_); }
void QueryDialog::ArticleTypeChange() { listChanged(typeCheck_, typeList_); }
void QueryDialog::CheckAuthorNameClick() { listCheckClicked(authorCheck_, authorBox_); }
void QueryDialog::AuthorNameChange() { listChanged(authorCheck_, authorBox_); }
void QueryDialog::CheckKeywordClick() { listCheckClicked(keywordCheck_, keywordList_); }
void QueryDialog::KeywordChange() { listChanged(keywordCheck_, keywordList_); }

void QueryDialog::CheckIssueNumberClick()
{
    if (issueCheck_->isChecked()) {
        if (issueNumberBox_->value() == 0)
            issueNumberBox_->setValue(1);
    } else {
        issueNumberBox_->setValue(0);
    }
}

void QueryDialog::IssueNumberChange() { issueCheck_->setChecked(issueNumberBox_->value() > 0); }

void QueryDialog::CheckKeySearchClick()
{
    if (!keySearchCheck_->isChecked())
        keywordSearchEdit_->clear();
}

void QueryDialog::KeywordSearchChange()
{
    if (!keywordSearchEdit_->text().isEmpty())
        keySearchCheck_->setChecked(true);
}

} // namespace vantry
