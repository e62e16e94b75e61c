/*
 * Gives screen readers a name for each criterion's input, taken from its check box's caption, and
 * one for the statement box. Controls are found by object name, so the dialog must have built them
 * before this runs.
 */
#include "query/QueryDialogAccess.h"
#include "widgets/AccessibleNames.h"
#include "widgets/ScreenFit.h"

#include <QCheckBox>

namespace vantry {

void setUpQueryDialogAccess(QWidget* dialog)
{
    installAccessibleComboBoxes();
    const std::pair<const char*, const char*> inputs[] = {
        {"CheckArticleType", "ArticleType"}, {"CheckIssueNumber", "IssueNumber"}, {"CheckAuthorName", "AuthorName"},
        {"CheckKeyword", "Keyword"},         {"CheckKeySearch", "KeywordSearch"},
    };
    for (const auto& [check, input] : inputs) {
        // findChild gives null for an unknown name, and that pair is then skipped.
        auto* box = dialog->findChild<QCheckBox*>(QLatin1String(check));
        auto* control = dialog->findChild<QWidget*>(QLatin1String(input));
        if (box && control)
            control->setAccessibleName(nameOfCaption(box->text()));
    }
    if (auto* statement = dialog->findChild<QWidget*>(QStringLiteral("Memo1")))
        statement->setAccessibleName(QStringLiteral("SQL statement"));
    keepInsideScreen(dialog);
}

} // namespace vantry
