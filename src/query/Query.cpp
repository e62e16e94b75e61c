/*
 * Lets the user choose search criteria, each a tick box paired with a field, and turns them into
 * SQL lines. Handlers run both ways within a pair: a tick fills or clears its field, and a changed
 * field sets its tick, with guards that end the loop. The SQL button shows the statement and
 * enlarges the window; OK builds it again, records whether a query is active, and closes. Lists
 * are filled with their signals blocked, as a selection made by code would otherwise tick a box.
 */
#include "query/Query.h"
#include "app/ProgramValues.h"
#include "data/TableReader.h"
#include "platform/Guard.h"
#include "platform/HelpViewer.h"
#include "query/AuthorNameBox.h"
#include "query/DistinctTexts.h"
#include "query/NumberBox.h"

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

// BtnSQLClick tells the SQL button by this caption, so the button and the test must share it.
const QString SqlCaption = QStringLiteral("&SQL");
// Outer heights at 96 dpi, frame included: the first ends below the buttons, the second below
// Memo1.
constexpr int CollapsedHeight = 210;
constexpr int EnlargedHeight = 385;

// Shows every letter as its capital, typed, pasted or set from code.
class CapitalsValidator final : public QValidator {
public:
    using QValidator::QValidator;
    // The text is rewritten in place and always accepted, so no keystroke is refused. Letters are
    // converted one for one, which keeps the length and the cursor position valid: "straße"
    // becomes "STRAßE", not "STRASSE".
    State validate(QString& input, int&) const override
    {
        for (qsizetype i = 0; i < input.size(); ++i) {
            const QChar c = input[i];
            if (c.isHighSurrogate() && i + 1 < input.size() && input[i + 1].isLowSurrogate()) {
                const char32_t upper = QChar::toUpper(QChar::surrogateToUcs4(c, input[i + 1]));
                // A pair is overwritten only by a capital that needs two units as well, so the
                // text cannot change length.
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
    // With this policy the size hint does not come from measuring the items, which would be slow
    // for a long keyword list.
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list->setMaxVisibleItems(16);
    // The view may then measure one row and use its height for the others.
    if (auto* view = qobject_cast<QListView*>(list->view()))
        view->setUniformItemSizes(true);
    return list;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, QRect geometry)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    // An auto-default button becomes the default while it has the focus; switched off, Enter in a
    // field stays with OKBtn.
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

TQueryDlg::TQueryDlg(const AuthorList& authors, QWidget* parent) : QDialog(parent)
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
    // The order matters: connectHandlers uses the pointers set by buildControls, and FormCreate
    // measures OKBtn and fills AuthorName.
    buildControls();
    connectHandlers();
    guarded([&] { FormCreate(authors); });
}

void TQueryDlg::buildControls()
{
    CheckArticleType = makeCheck(this, "CheckArticleType", QStringLiteral("Article Type:"), {7, 16, 97, 17});
    ArticleType = makeList<QComboBox>(this, "ArticleType", {130, 16, 225, 20});
    ArticleType->addItems({QStringLiteral("Article"), QStringLiteral("Review"), QStringLiteral("Tip"),
                           QStringLiteral("Clinic"), QStringLiteral("Disk"), QStringLiteral("Misc")});
    // Adding items to an empty box makes the first one current; -1 matches the unticked check box.
    selectQuietly(ArticleType, -1);

    CheckIssueNumber = makeCheck(this, "CheckIssueNumber", QStringLiteral("QVR Issue #:"), {7, 44, 97, 17});
    IssueNumber = new NumberBox(this);
    IssueNumber->setObjectName(QStringLiteral("IssueNumber"));
    IssueNumber->setGeometry(130, 42, 73, 26);
    // The range starts at 0 because the issue handlers take 0 as no issue chosen.
    IssueNumber->setRange(0, 100);

    CheckAuthorName = makeCheck(this, "CheckAuthorName", QStringLiteral("Author Name:"), {7, 72, 97, 17});
    AuthorName = makeList<AuthorNameBox>(this, "AuthorName", {130, 72, 225, 20});

    CheckKeyword = makeCheck(this, "CheckKeyword", QStringLiteral("Keyword Select:"), {7, 97, 114, 17});
    Keyword = makeList<QComboBox>(this, "Keyword", {130, 96, 225, 20});
    // With a string list model of its own, the box gets a new keyword list in one reset instead of
    // row by row.
    keywordModel_ = new QStringListModel(Keyword);
    Keyword->setModel(keywordModel_);

    CheckKeySearch = makeCheck(this, "CheckKeySearch", QStringLiteral("Keyword Search:"), {7, 121, 114, 17});
    KeywordSearch = new QLineEdit(this);
    KeywordSearch->setObjectName(QStringLiteral("KeywordSearch"));
    KeywordSearch->setGeometry(130, 120, 225, 20);
    KeywordSearch->setValidator(new CapitalsValidator(KeywordSearch));

    OKBtn = makeButton(this, "OKBtn", QStringLiteral("&OK"), {90, 152, 81, 27});
    OKBtn->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    OKBtn->setDefault(true);
    CancelBtn = makeButton(this, "CancelBtn", QStringLiteral("&Cancel"), {182, 152, 81, 27});
    HelpBtn = makeButton(this, "HelpBtn", SqlCaption, {274, 152, 81, 27});
    HelpBtn->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(3, 192, 360, 161);
    Memo1->setReadOnly(true);
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont fixed(QStringLiteral("Courier New"), 9, QFont::Normal);
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setFixedPitch(true);
    Memo1->setFont(fixed);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The statement without any criteria, so statementLines() has a query to return before a
    // button is pressed.
    statement_ = {QStringLiteral("SELECT * FROM ARTICLE")};
    Memo1->setPlainText(statement_.join(QLatin1Char('\n')));

    // Made after the controls so that it is deleted after them.
    auto* listStyle = new DropDownListStyle;
    // setStyle does not take ownership, so the dialog owns the one style that the three lists
    // share.
    listStyle->setParent(this);
    for (QComboBox* list : {ArticleType, static_cast<QComboBox*>(AuthorName), Keyword})
        list->setStyle(listStyle);
}

void TQueryDlg::connectHandlers()
{
    // toggled: the click handler runs for a user's click and for a tick set
    // from code, and only when the tick changes.
    connectGuarded(CheckArticleType, &QCheckBox::toggled, this, [this](bool) { CheckArticleTypeClick(); });
    connectGuarded(CheckIssueNumber, &QCheckBox::toggled, this, [this](bool) { CheckIssueNumberClick(); });
    connectGuarded(CheckAuthorName, &QCheckBox::toggled, this, [this](bool) { CheckAuthorNameClick(); });
    connectGuarded(CheckKeyword, &QCheckBox::toggled, this, [this](bool) { CheckKeywordClick(); });
    connectGuarded(CheckKeySearch, &QCheckBox::toggled, this, [this](bool) { CheckKeySearchClick(); });
    // Selections changed from code are made with the list's signals blocked.
    connectGuarded(ArticleType, &QComboBox::currentIndexChanged, this, [this](int) { ArticleTypeChange(); });
    connectGuarded(AuthorName, &QComboBox::currentIndexChanged, this, [this](int) { AuthorNameChange(); });
    connectGuarded(Keyword, &QComboBox::currentIndexChanged, this, [this](int) { KeywordChange(); });
    connectGuarded(IssueNumber, &NumberBox::changed, this, [this] { IssueNumberChange(); });
    connectGuarded(KeywordSearch, &QLineEdit::textChanged, this, [this](const QString&) { KeywordSearchChange(); });

    connectGuarded(OKBtn, &QPushButton::clicked, this, [this](bool) {
        // The statement is built before the dialog closes, so it is ready when the caller sees the
        // accepted result. An exception here skips accept().
        BtnSQLClick(OKBtn);
        accept();
    });
    connectGuarded(HelpBtn, &QPushButton::clicked, this, [this](bool) { BtnSQLClick(HelpBtn); });
    // Cancel does not undo anything: statement_ stays as the last press of the SQL button left it,
    // and queryActive is not touched.
    connectGuarded(CancelBtn, &QPushButton::clicked, this, [this](bool) { reject(); });

    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setContext(Qt::WindowShortcut);
    connectGuarded(help, &QShortcut::activated, this, [] { showHelp(HelpContext); });
}

int TQueryDlg::screenDpi() const
{
    const QScreen* s = screen();
    // Without a screen, 96 leaves the heights unscaled.
    return s ? qRound(s->logicalDotsPerInch()) : 96;
}

// The dialog's heights are outer heights. The client keeps at least the room its
// controls need, for window frames taller than the ones the heights allow for.
void TQueryDlg::setOuterHeight(int heightAt96Dpi)
{
    // Remembered so that showEvent can apply the same height again.
    heightAt96Dpi_ = heightAt96Dpi;
    // Multiplied before dividing: at 120 dpi, 120 * 210 / 96 gives 262, while 120 / 96 first would
    // round to 1 and lose the scaling.
    const int outer = screenDpi() * heightAt96Dpi / 96;
    const int frame = std::max(0, frameGeometry().height() - geometry().height());
    const int needed = heightAt96Dpi == EnlargedHeight ? Memo1->geometry().bottom() + 4
                                                       : OKBtn->geometry().bottom() + 6;
    // With a frame of 30 at 96 dpi the collapsed client would be 180 high, but OKBtn ends at 178
    // and needs 184, so 184 wins. The width is not scaled.
    setFixedSize(366, std::max(outer - frame, needed));
    // Uncovered only by the enlarged height, also where the window has no frame.
    Memo1->setVisible(heightAt96Dpi == EnlargedHeight);
}

void TQueryDlg::FormCreate(const AuthorList& authors)
{
    setOuterHeight(CollapsedHeight);
    // Each text is folded once: folding inside the comparison would fold two
    // texts per comparison, seconds for a directory of 20,000 authors.
    struct Keyed {
        QString key;
        // Points into `authors`, which outlives this vector, so the texts are not copied for the
        // sort.
        const QString* text;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(authors.size()));
    for (const AuthorEntry& entry : authors)
        keyed.push_back({entry.text.toCaseFolded(), &entry.text});
    // Stable, so entries that differ only in case keep their directory order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    QStringList texts;
    texts.reserve(authors.size());
    for (const Keyed& k : keyed)
        texts.append(*k.text);
    // Filling the emptied box makes its first row current; unblocked, AuthorNameChange would tick
    // CheckAuthorName before the user chose anything.
    const QSignalBlocker blocker(AuthorName);
    AuthorName->clear();
    AuthorName->addItems(texts);
    AuthorName->setCurrentIndex(-1);
}

// A non-empty list handed in before the dialog is shown spares FormShow its own read of the table.
void TQueryDlg::setKeywords(const QStringList& keywords)
{
    const QSignalBlocker blocker(Keyword);
    keywordModel_->setStringList(keywords);
    Keyword->setCurrentIndex(-1);
}

void TQueryDlg::FormShow()
{
    // Later shows reuse the list; if a read brought no keywords, the next show tries again.
    if (Keyword->count() > 0)
        return;
    DistinctTexts keywords;
    std::exception_ptr failure;
    TableReader table;
    try {
        table.setDatabaseDir(programValues().databaseDir);
        table.setTableName(QStringLiteral("KEYWORD.DB"));
        table.open();
        table.first();
        while (!table.eof()) {
            keywords.add(table.fieldText(QStringLiteral("KEYWORD")));
            table.next();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    table.close();
    setKeywords(keywords.sorted());
    // Rethrown last, so the table is closed and the keywords read before the failure are already
    // in the list.
    if (failure)
        std::rethrow_exception(failure);
}

void TQueryDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimised window is restored; the
    // dialog must then stay where the user put it.
    if (event->spontaneous())
        return;
    // Repeated because the screen and the frame may differ from those known at construction. It
    // has to precede the centring, which uses the resulting size.
    setOuterHeight(heightAt96Dpi_);
    if (const QScreen* s = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
    OKBtn->setFocus();
    guarded([this] { FormShow(); });
}

QueryCriteria TQueryDlg::criteria() const
{
    QueryCriteria c;
    c.type = CheckArticleType->isChecked();
    c.issue = CheckIssueNumber->isChecked();
    c.author = CheckAuthorName->isChecked();
    c.keyword = CheckKeyword->isChecked();
    c.search = CheckKeySearch->isChecked();
    c.typeText = ArticleType->currentText();
    c.issueText = IssueNumber->text();
    // This is the full entry text with the id: AuthorNameBox shortens it only for display.
    c.authorItem = AuthorName->currentText();
    c.keywordText = Keyword->currentText();
    c.searchText = KeywordSearch->text();
    return c;
}

void TQueryDlg::BtnSQLClick(QObject* sender)
{
    auto* button = qobject_cast<QPushButton*>(sender);
    // Pressing OK does not enlarge the window, and once enlarged it stays so, since the collapsed
    // height is set only in FormCreate.
    if (button && button->text() == SqlCaption)
        setOuterHeight(EnlargedHeight);
    const BuiltStatement built = buildQueryStatement(criteria());
    statement_ = built.lines;
    Memo1->setPlainText(statement_.join(QLatin1Char('\n')));
    // A preview with the SQL button leaves the program's flag alone; OK commits it.
    if (sender == OKBtn)
        programValues().queryActive = built.flag;
}

QStringList TQueryDlg::statementLines() const { return statement_; }

void TQueryDlg::clearCriteria()
{
    // Unticking a box runs its click handler, which also empties the paired field.
    for (QCheckBox* check : {CheckArticleType, CheckIssueNumber, CheckAuthorName, CheckKeyword, CheckKeySearch})
        check->setChecked(false);
}

void TQueryDlg::listCheckClicked(QCheckBox* check, QComboBox* list)
{
    if (!check->isChecked()) {
        selectQuietly(list, -1);
        return;
    }
    // The tick may come from listChanged after the user picked a row. Without this return, that
    // pick would be replaced by row 0.
    if (list->currentIndex() >= 0)
        return;
    if (list->count() == 0) {
        // There is nothing to choose, so the tick is taken back. This re-enters the handler
        // through toggled, which ends in the unticked branch above.
        check->setChecked(false);
        return;
    }
    selectQuietly(list, 0);
}

// Picking row 3 sets the tick, toggled calls listCheckClicked, and that returns because a row is
// current. If the tick already matches, setChecked emits nothing.
void TQueryDlg::listChanged(QCheckBox* check, QComboBox* list) { check->setChecked(list->currentIndex() >= 0); }

void TQueryDlg::CheckArticleTypeClick() { listCheckClicked(CheckArticleType, ArticleType); }
void TQueryDlg::ArticleTypeChange() { listChanged(CheckArticleType, ArticleType); }
void TQueryDlg::CheckAuthorNameClick() { listCheckClicked(CheckAuthorName, AuthorName); }
void TQueryDlg::AuthorNameChange() { listChanged(CheckAuthorName, AuthorName); }
void TQueryDlg::CheckKeywordClick() { listCheckClicked(CheckKeyword, Keyword); }
void TQueryDlg::KeywordChange() { listChanged(CheckKeyword, Keyword); }

void TQueryDlg::CheckIssueNumberClick()
{
    if (CheckIssueNumber->isChecked()) {
        // A tick that follows from typing 12 must keep the 12; only a tick made while the box
        // holds 0 starts at issue 1.
        if (IssueNumber->value() == 0)
            IssueNumber->setValue(1);
    } else {
        IssueNumber->setValue(0);
    }
}

// Bringing a ticked issue down to 0 or below clears the tick, and the click handler then writes 0
// into the box.
void TQueryDlg::IssueNumberChange() { CheckIssueNumber->setChecked(IssueNumber->value() > 0); }

void TQueryDlg::CheckKeySearchClick()
{
    // Ticking needs no text yet, so the user may tick first and type afterwards.
    if (!CheckKeySearch->isChecked())
        KeywordSearch->clear();
}

void TQueryDlg::KeywordSearchChange()
{
    // Emptying the field by hand leaves the tick in place; the clear() made by unticking also
    // arrives here and changes nothing.
    if (!KeywordSearch->text().isEmpty())
        CheckKeySearch->setChecked(true);
}

} // namespace vantry
