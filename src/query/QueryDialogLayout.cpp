// The query dialog's controls, where they stand and how their texts read.
#include "widgets/ButtonPictures.h"
#include "core/Limits.h"
#include "query/NumberBox.h"
#include "query/QueryDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QValidator>

namespace vantry {
namespace {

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
    list->setMaxVisibleItems(16);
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

} // namespace

// Each setting makes the list's popup, which start-up does not need: they are
// made once the window is drawn, or when the dialog is first shown. Without a
// layout nothing asks a list for its size before then.
void QueryDialog::finishLists()
{
    if (listsFinished_)
        return;
    listsFinished_ = true;
    for (QComboBox* list : {typeList_, authorBox_, keywordList_}) {
        // Sized from the box alone: sizing over every author or keyword would stall.
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        if (auto* view = qobject_cast<QListView*>(list->view()))
            view->setUniformItemSizes(true);
    }
}

void QueryDialog::buildControls()
{
    typeCheck_ = makeCheck(this, "CheckArticleType", QStringLiteral("Article Type:"), {7, 16, 97, 17});
    typeList_ = makeList<QComboBox>(this, "ArticleType", {130, 16, 225, 20});
    typeList_->addItems({QStringLiteral("Article"), QStringLiteral("Review"), QStringLiteral("Tip"),
                           QStringLiteral("Clinic"), QStringLiteral("Disk"), QStringLiteral("Misc")});
    {
        const QSignalBlocker quiet(typeList_);
        typeList_->setCurrentIndex(-1);
    }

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
    helpButton_ = makeButton(this, "HelpBtn", QStringLiteral("&SQL"), {274, 152, 81, 27});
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

} // namespace vantry
