#pragma once
#include "core/ArticleQuery.h"
#include "data/AuthorDirectory.h"

#include <QDialog>
#include <QStringList>

#include <memory>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStringListModel;

namespace vantry {

class AuthorListModel;
class KeywordListAhead;
class NumberBox;

// The criteria dialog of the Query command. Created once, it keeps its ticks,
// selections, texts, height and statement between showings.
class QueryDialog : public QDialog {
    Q_OBJECT
public:
    // The keyword list is read from the tables in databaseDir when the dialog first shows.
    QueryDialog(const AuthorList& authors, const QString& databaseDir, QWidget* parent = nullptr);
    ~QueryDialog() override;

    // Orders the author list and reads the keyword list on worker threads, so that
    // the first showing finds them ready (or waits for what is left).
    void prepareInBackground();

    // The statement composed last (by OK or SQL), one entry per line, and the
    // query it was composed from.
    QStringList statementLines() const;
    ArticleQuery articleQuery() const { return ArticleQuery::matching(composed_); }
    // Whether the statement the last OK composed narrows the articles (the main
    // window's query is active then); the SQL button leaves it as it was.
    bool statementNarrows() const { return statementNarrows_; }
    // Unticks the five boxes in order; each box's click handler clears its input.
    void clearCriteria();
    QueryCriteria criteria() const;

    void fillAuthorList(const AuthorList& authors);
    void readKeywordsOnce();
    // Composes the statement from the ticked criteria and shows it; `pressed` is
    // the OK button (the main window's query becomes active when it narrows) or
    // the SQL button (the dialog first grows to show the statement).
    void composeStatement(const QAbstractButton* pressed);

    void typeCheckClicked();
    void typeChanged();
    void issueCheckClicked();
    void issueNumberChanged();
    void authorCheckClicked();
    void authorChanged();
    void keywordCheckClicked();
    void keywordChanged();
    void keySearchCheckClicked();
    void keywordSearchChanged();

    static constexpr int HelpContext = 330;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void finishLists();
    void connectHandlers();
    void setOuterHeight(int heightAt96Dpi);
    int screenDpi() const;
    void listCheckClicked(QCheckBox* check, QComboBox* list);
    void listChanged(QCheckBox* check, QComboBox* list);
    void setKeywords(const QStringList& keywords);

    QCheckBox* typeCheck_ = nullptr;
    QComboBox* typeList_ = nullptr;
    QCheckBox* issueCheck_ = nullptr;
    NumberBox* issueNumberBox_ = nullptr;
    QCheckBox* authorCheck_ = nullptr;
    QComboBox* authorBox_ = nullptr;
    AuthorListModel* authorModel_ = nullptr;
    QCheckBox* keywordCheck_ = nullptr;
    QComboBox* keywordList_ = nullptr;
    QStringListModel* keywordModel_ = nullptr;
    QCheckBox* keySearchCheck_ = nullptr;
    QLineEdit* keywordSearchEdit_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* helpButton_ = nullptr;
    QPlainTextEdit* statementBox_ = nullptr;
    QString databaseDir_;
    std::unique_ptr<KeywordListAhead> keywordsAhead_;
    QStringList statement_;
    QueryCriteria composed_;
    bool statementNarrows_ = false;
    bool listsFinished_ = false;
    int heightAt96Dpi_ = 0;
};

} // namespace vantry
