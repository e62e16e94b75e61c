// Find beyond the ranked list: "Did you mean", and narrowing the list by type and year.
#include "find/FindColours.h"
#include "find/FindFacetBar.h"
#include "find/FindResults.h"
#include "find/FindWindow.h"
#include "core/ReaderArguments.h"
#include "fulltext/SimilarArticles.h"
#include "widgets/Guard.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QShortcut>

namespace vantry {

void FindWindow::setUpSuggestion()
{
    suggestionLabel_ = new QLabel(this);
    suggestionLabel_->setObjectName(QStringLiteral("LabelFindSuggestion"));
    suggestionLabel_->setTextFormat(Qt::RichText);
    // The link is reached by Tab and taken by Return, or by its key from anywhere in the window.
    suggestionLabel_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    suggestionLabel_->setFocusPolicy(Qt::StrongFocus);
    suggestionLabel_->setToolTip(QStringLiteral("Search for this instead (Alt+M)"));
    suggestionLabel_->hide();
    connectGuarded(suggestionLabel_, &QLabel::linkActivated, this, [this] { takeSuggestion(); });
    suggestionKey_ = new QShortcut(QKeySequence(QStringLiteral("Alt+M")), this);
    suggestionKey_->setEnabled(false);
    connectGuarded(suggestionKey_, &QShortcut::activated, this, [this] { takeSuggestion(); });
}

void FindWindow::showSuggestion(const QString& suggestion)
{
    suggestion_ = suggestion;
    suggestionKey_->setEnabled(!suggestion.isEmpty());
    if (suggestion.isEmpty()) {
        suggestionLabel_->hide();
        return;
    }
    // The link's colour is the palette's own, readable in a dark one too.
    const QString link = findLinkColour(palette()).name();
    suggestionLabel_->setText(QStringLiteral("Did you <u>m</u>ean <a href=\"#\" style=\"color:%1\">%2</a>?")
                                  .arg(link, suggestion.toHtmlEscaped()));
    suggestionLabel_->setAccessibleName(QStringLiteral("Did you mean %1?").arg(suggestion));
    suggestionLabel_->show();
}

void FindWindow::takeSuggestion()
{
    if (suggestion_.isEmpty())
        return;
    const QString text = suggestion_;
    showSuggestion({});
    searchEdit_->setFocus();
    searchEdit_->setText(text);
    startSearch();
}

void FindWindow::showCount(int count)
{
    const int all = facetBar_->allCount();
    if (facetBar_->narrowing())
        countLabel_->setText(QStringLiteral("%1 of %2 articles").arg(count).arg(all));
    else
        countLabel_->setText(count == 1 ? QStringLiteral("1 article") : QStringLiteral("%1 articles").arg(count));
}

void FindWindow::showNarrowed()
{
    const RankedIds narrowed = facetBar_->narrowed();
    if (!narrowed)
        return;
    model_->setRanked(narrowed);
    showCount(int(narrowed->size()));
    if (!narrowed->empty())
        resultList_->setCurrentIndex(model_->index(0));
    goButton_->setEnabled(!narrowed->empty());
    showPosition();
}

void FindWindow::viewCurrent()
{
    const QModelIndex current = resultList_->currentIndex();
    if (!current.isValid())
        return;
    // A row's pages come with its snippet; one not yet in is asked for and opened as plain View would.
    const std::optional<TextMatch> match = model_->matchAt(current.row());
    if (!match)
        return;
    emit viewAtPage(*match, similarArticleId(answeredText_) ? QString() : firstSearchWord(answeredText_));
}

void FindWindow::findSimilar(qint32 articleId)
{
    searchEdit_->setText(similarSearchText(articleId));
    startSearch();
}

void FindWindow::orderTabs()
{
    QList<QWidget*> chain{searchEdit_, suggestionLabel_};
    chain += facetBar_->toggles();
    chain += {resultList_, viewButton_, goButton_, closeButton_};
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}

} // namespace vantry
