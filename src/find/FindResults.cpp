#include "find/FindResults.h"
#include "core/IssueDate.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QTextDocument>

namespace vantry {
namespace {

constexpr int Padding = 4;

void layOut(QTextDocument& document, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& palette = option.palette;
    // Matched words stand out in the palette's own colours, so a dark theme reads as well as a light one.
    const QColor markBack = selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Highlight);
    const QColor markText = selected ? palette.color(QPalette::Highlight) : palette.color(QPalette::HighlightedText);
    document.setDefaultFont(option.font);
    document.setDocumentMargin(Padding);
    document.setDefaultStyleSheet(QStringLiteral("b { background-color: %1; color: %2; } .place { color: %3; }")
                                      .arg(markBack.name(), markText.name(),
                                           palette.color(selected ? QPalette::HighlightedText : QPalette::PlaceholderText).name()));
    document.setHtml(index.data(FindResultsModel::HtmlRole).toString());
    document.setTextWidth(option.rect.width() > 0 ? option.rect.width() : 400);
}

} // namespace

void FindResultsModel::setMatches(const QList<TextMatch>& matches)
{
    beginResetModel();
    matches_ = matches;
    endResetModel();
}

int FindResultsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(matches_.size()); }

QVariant FindResultsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= matches_.size())
        return {};
    const TextMatch& m = matches_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return QStringLiteral("%1. %2; %3: %4").arg(m.title, matchPlace(m), snippetPlain(m.snippet)).arg(index.row() + 1);
    case HtmlRole:
        return QStringLiteral("<div style=\"font-weight:600\">%1</div><div class=\"place\">%2</div><div>%3</div>")
            .arg(m.title.toHtmlEscaped(), matchPlace(m).toHtmlEscaped(), snippetHtml(m.snippet));
    default: return {};
    }
}

QString matchPlace(const TextMatch& match)
{
    return QStringLiteral("%1, issue %2, %3").arg(match.type).arg(match.issue).arg(issueMonthYear(match.issue));
}

void FindResultDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.text.clear(); // the frame, selection and focus only; the text comes below
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    QTextDocument document;
    layOut(document, option, index);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = option.palette;
    context.palette.setColor(QPalette::Text, option.palette.color((option.state & QStyle::State_Selected)
                                                                      ? QPalette::HighlightedText : QPalette::Text));
    painter->save();
    painter->translate(option.rect.topLeft());
    painter->setClipRect(option.rect.translated(-option.rect.topLeft()));
    document.documentLayout()->draw(painter, context);
    painter->restore();
}

QSize FindResultDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QTextDocument document;
    layOut(document, option, index);
    return QSize(int(document.idealWidth()), int(document.size().height()));
}

} // namespace vantry
