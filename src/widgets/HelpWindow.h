#pragma once
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>
#include <optional>

class QTextBrowser;
class QUrl;

namespace vantry {

// One topic of the help file. The file is HTML holding one
// <section id="N"> ... </section> per context number N; the topic's title is
// the text of its first heading.
struct HelpTopic {
    int context = 0;
    QString title;
    QString html;
};

// The topics' style sheet, its colours taken from the palette.
QString helpTopicStyle(const QPalette& palette);

std::optional<HelpTopic> findHelpTopic(const QString& helpText, int context);
// A relative help file name is taken to lie in the program's directory.
QString resolveHelpFile(const QString& helpFile, const QString& programDir);

// The program's help window: one topic at a time, with links between topics.
class HelpWindow final : public QWidget {
    Q_OBJECT
public:
    HelpWindow();

    // Reads the topic from the file and shows it; false when the file cannot be
    // read or holds no such topic (nothing changes then).
    bool openTopic(const QString& fileName, int context);
    int context() const { return context_; }
    QString fileName() const { return fileName_; }
    QTextBrowser* browser() const { return browser_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void linkActivated(const QUrl& url);
    void goBack();
    void display(const HelpTopic& topic);

    QTextBrowser* browser_ = nullptr;
    QWidget* backButton_;
    QString fileName_;
    int context_ = 0;
    QList<int> history_;
};

// Reads a help file, or reports why not with an error box.
std::optional<QString> readHelpFile(const QString& fileName);

} // namespace vantry
