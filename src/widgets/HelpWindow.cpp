/*
 * Shows single topics cut out of one HTML help file. The contents button, links, Back and palette
 * changes all lead through openTopic, which reads the file, finds the section by its number and
 * hands it to display(). The contents button and links add the topic they left to history_ only
 * after success, so a failed jump changes neither page nor history. The history holds context
 * numbers alone and therefore belongs to the current file.
 */
#include "widgets/HelpWindow.h"
#include "widgets/Contrast.h"
#include "widgets/MessageBoxes.h"
#include "widgets/ScreenFit.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QTextBrowser>
#include <QTextDocumentFragment>
#include <QUrl>
#include <QVBoxLayout>

namespace vantry {
namespace {

constexpr int ContentsContext = 10; // the list of topics

// %1 colours the headings, %2 the links and %3 the see-also part; helpTopicStyle fills them in
// that order.
const char* const TopicStyle = R"(
body { font-size: 10pt; }
h1 { color: %1; font-size: 15pt; margin-bottom: 6px; }
h2 { color: %1; font-size: 11pt; margin-top: 12px; margin-bottom: 2px; }
p { margin-top: 4px; margin-bottom: 4px; }
li { margin-bottom: 2px; }
td { padding: 2px 8px 2px 0px; vertical-align: top; }
th { padding: 2px 8px 2px 0px; text-align: left; }
a { color: %2; }
.seealso { margin-top: 14px; color: %3; }
)";

} // namespace

QString helpTopicStyle(const QPalette& palette)
{
    // Headings are large, so 3:1 reads; links and the small print need 4.5:1.
    // Each keeps a colour of its own, a lighter shade on dark paper.
    const QColor paper = palette.color(QPalette::Base);
    return QString::fromLatin1(TopicStyle)
        .arg(readableShadeOf(palette.color(QPalette::Highlight), paper, 3.0).name(),
             readableShadeOf(palette.color(QPalette::Link), paper).name(),
             readableShadeOf(palette.color(QPalette::PlaceholderText), paper).name());
}

namespace {

QString plainOf(const QString& html) { return QTextDocumentFragment::fromHtml(html).toPlainText().simplified(); }

} // namespace

std::optional<HelpTopic> findHelpTopic(const QString& helpText, int context)
{
    // The lazy match stops at the first closing tag, so sections cannot be nested, and id has to
    // be the first attribute, in double quotes and with digits only.
    static const QRegularExpression section(
        QStringLiteral(R"re(<section\s+id\s*=\s*"(\d+)"[^>]*>(.*?)</section\s*>)re"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression heading(
        QStringLiteral(R"re(<h[1-6][^>]*>(.*?)</h[1-6]\s*>)re"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);

    for (auto it = section.globalMatch(helpText); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        bool ok = false;
        // toInt gives 0 for a number too large for int; testing ok keeps such an id from matching
        // context 0. With duplicate ids the first section wins.
        if (match.captured(1).toInt(&ok) != context || !ok)
            continue;
        HelpTopic topic;
        topic.context = context;
        topic.html = match.captured(2);
        // Only the first heading counts, and it stays in the html as well. Without one the title
        // is empty and display() uses the general window title.
        if (const QRegularExpressionMatch h = heading.match(topic.html); h.hasMatch())
            topic.title = plainOf(h.captured(1));
        return topic;
    }
    return std::nullopt;
}

QString resolveHelpFile(const QString& helpFile, const QString& programDir)
{
    // An empty name stays empty so that readHelpFile can report it as not set; joined to
    // programDir it would name the directory. A relative help.html in /opt/app gives
    // /opt/app/help.html.
    if (helpFile.isEmpty() || QDir::isAbsolutePath(helpFile))
        return helpFile;
    return QDir(programDir).filePath(helpFile);
}

std::optional<QString> readHelpFile(const QString& fileName)
{
    if (fileName.isEmpty()) {
        showErrorBox(QStringLiteral("No help file has been set for Vantry."));
        return std::nullopt;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        showErrorBox(QStringLiteral("Cannot open the help file %1.").arg(QDir::toNativeSeparators(fileName)));
        return std::nullopt;
    }
    return QString::fromUtf8(file.readAll());
}

HelpWindow::HelpWindow()
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Vantry Help"));
    resize(620, 560);

    auto* contents = new QPushButton(QStringLiteral("&Contents"), this);
    contents->setObjectName(QStringLiteral("HelpContents"));
    auto* back = new QPushButton(QStringLiteral("&Back"), this);
    back->setObjectName(QStringLiteral("HelpBack"));
    back->setEnabled(false);
    backButton_ = back;
    auto* close = new QPushButton(QStringLiteral("C&lose"), this);
    close->setObjectName(QStringLiteral("HelpClose"));

    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("HelpText"));
    // The browser must not load links itself: "#30" is a topic number, which linkActivated turns
    // into a jump.
    browser_->setOpenLinks(false);
    browser_->setAccessibleName(QStringLiteral("Help text"));
    // The default style sheet applies only to html set afterwards, so it has to be in place before
    // display() runs.
    browser_->document()->setDefaultStyleSheet(helpTopicStyle(browser_->palette()));
    browser_->document()->setDocumentMargin(12);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(contents);
    buttons->addWidget(back);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(buttons);
    layout->addWidget(browser_);

    connect(contents, &QPushButton::clicked, this, [this] {
        const int from = context_;
        if (from != ContentsContext && openTopic(fileName_, ContentsContext)) {
            history_.append(from);
            backButton_->setEnabled(true);
        }
    });
    connect(back, &QPushButton::clicked, this, &HelpWindow::goBack);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(browser_, &QTextBrowser::anchorClicked, this, &HelpWindow::linkActivated);
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);
    keepInsideScreen(this);
}

void HelpWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The event may arrive before the constructor has made the browser. Text already shown keeps
    // its old colours, so the topic is opened again; a context_ of 0 counts as no topic.
    if (event->type() == QEvent::PaletteChange && browser_) {
        browser_->document()->setDefaultStyleSheet(helpTopicStyle(browser_->palette()));
        if (context_ != 0)
            openTopic(fileName_, context_);
    }
}

bool HelpWindow::openTopic(const QString& fileName, int context)
{
    const std::optional<QString> text = readHelpFile(fileName);
    if (!text)
        return false;
    const std::optional<HelpTopic> topic = findHelpTopic(*text, context);
    if (!topic) {
        showErrorBox(QStringLiteral("The help file %1 has no topic for help context %2.")
                         .arg(QDir::toNativeSeparators(fileName))
                         .arg(context));
        return false;
    }
    // Context numbers mean nothing in another file, so the history goes. Nothing has changed up to
    // here, so a missing file or topic leaves the current page standing.
    if (fileName != fileName_)
        history_.clear();
    fileName_ = fileName;
    display(*topic);
    backButton_->setEnabled(!history_.isEmpty());
    return true;
}

void HelpWindow::display(const HelpTopic& topic)
{
    context_ = topic.context;
    setWindowTitle(topic.title.isEmpty() ? QStringLiteral("Vantry Help")
                                         : QStringLiteral("Vantry Help: ") + topic.title);
    browser_->setHtml(QStringLiteral("<html><body>") + topic.html + QStringLiteral("</body></html>"));
}

// Links between topics are written "#N"; the help file links nowhere else.
void HelpWindow::linkActivated(const QUrl& url)
{
    // "#30" has neither scheme nor path, only the fragment 30; a web address or a file name is
    // ignored.
    if (!url.scheme().isEmpty() || !url.path().isEmpty())
        return;
    bool ok = false;
    const int target = url.fragment().toInt(&ok);
    // A link to the topic on show would only add an entry that Back has to step through.
    if (!ok || target == context_)
        return;
    const int from = context_;
    if (openTopic(fileName_, target)) {
        history_.append(from);
        backButton_->setEnabled(true);
    }
}

void HelpWindow::goBack()
{
    if (history_.isEmpty())
        return;
    // The entry is taken off and the topic being left is not added, so there is no way forward:
    // after 10, 20, 30 the history is 10, 20; Back shows 20 and leaves 10.
    const int previous = history_.takeLast();
    openTopic(fileName_, previous);
    // openTopic returns early on failure without updating the button, though the entry is already
    // gone.
    backButton_->setEnabled(!history_.isEmpty());
}

} // namespace vantry
