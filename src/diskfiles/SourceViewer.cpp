#include "diskfiles/SourceViewer.h"
#include "diskfiles/DiskFileIcons.h"
#include "diskfiles/DiskFilesAccess.h"
#include "diskfiles/PlainTextPrint.h"
#include "diskfiles/SourceText.h"
#include "widgets/WindowPlacement.h"
#include "widgets/Dialogs.h"
#include "platform/FileNames.h"
#include "widgets/Guard.h"
#include "widgets/HelpViewer.h"

#include <QAction>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QShowEvent>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vantry {
namespace {

constexpr int HelpContext = 350;
const QString ViewNextHint = QStringLiteral("View next file");
const QString ReturnHint = QStringLiteral("Return to file list");

QToolButton* toolButton(QWidget* panel, const char* name, const QIcon& icon, const QString& hint, QRect geometry)
{
    auto* button = new QToolButton(panel);
    button->setObjectName(QLatin1String(name));
    button->setIcon(icon);
    button->setIconSize(QSize(20, 20));
    button->setToolTip(hint);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true);
    button->setGeometry(geometry);
    return button;
}

QFont memoFont()
{
    QFont font(QStringLiteral("Courier New"), 10);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

} // namespace

QFont fontInUse(const QFont& requested)
{
    const QFontInfo shown(requested);
    QFont font = requested;
    font.setFamily(shown.family());
    font.setStyleName(shown.styleName());
    font.setPointSizeF(shown.pointSizeF());
    return font;
}

QString viewerCaption(const QString& fileName) { return QStringLiteral("Source Viewer: ") + fileName; }

SourceViewer::SourceViewer(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ViewerForm"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);
    QFont systemFont(QStringLiteral("System"), 10);
    systemFont.setStyleHint(QFont::SansSerif);
    setFont(systemFont);

    toolPanel_ = new QWidget(this);
    toolPanel_->setObjectName(QStringLiteral("Panel1"));
    toolPanel_->setFixedHeight(25);
    fontButton_ = toolButton(toolPanel_, "FontButton", diskfileicons::font(), QStringLiteral("Change font"), {0, 0, 25, 25});
    printButton_ = toolButton(toolPanel_, "PrintButton", diskfileicons::print(), QStringLiteral("Print this file"), {24, 0, 25, 25});
    copyButton_ = toolButton(toolPanel_, "SpeedButton1", diskfileicons::copy(),
                              QStringLiteral("Copy selected text to clipboard"), {48, 0, 25, 25});
    nextButton_ = toolButton(toolPanel_, "NextButton", diskfileicons::next(), ViewNextHint, {72, 0, 24, 25});

    textView_ = new QPlainTextEdit(this);
    textView_->setObjectName(QStringLiteral("Memo1"));
    textView_->setLineWrapMode(QPlainTextEdit::NoWrap);
    textView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    textView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    textView_->setFont(memoFont());
    QPalette palette = textView_->palette();
    palette.setColor(QPalette::Text, Qt::black);
    textView_->setPalette(palette);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolPanel_);
    layout->addWidget(textView_, 1);

    auto* help = new QAction(this);
    help->setShortcut(QKeySequence(Qt::Key_F1));
    help->setShortcutContext(Qt::WindowShortcut);
    addAction(help);
    connectGuarded(help, &QAction::triggered, this, [](bool) { showHelp(HelpContext); });

    connectGuarded(fontButton_, &QToolButton::clicked, this, [this](bool) { chooseFont(); });
    connectGuarded(printButton_, &QToolButton::clicked, this, [this](bool) { printText(); });
    connectGuarded(copyButton_, &QToolButton::clicked, this, [this](bool) { copySelection(); });
    connectGuarded(nextButton_, &QToolButton::clicked, this, [this](bool) { showNextFile(); });

    resize(821, 579);
    setUpSourceViewerAccess(this);
}

namespace {

// The text area makes a block for every paragraph, which costs far more than the
// text itself (a 5 MB file took a quarter of a second). Lines are therefore held
// in blocks of several, joined by line separators; they show, scroll, copy and
// read back (toPlainText) as the lines they are.
constexpr int LinesPerBlock = 64;

QString groupedLines(QString text)
{
    // One detach, then a search for each line end: no per-character access.
    QChar* const data = text.data();
    const QStringView view(data, text.size());
    int line = 0;
    for (qsizetype at = view.indexOf(u'\n'); at >= 0; at = view.indexOf(u'\n', at + 1))
        if (++line % LinesPerBlock != 0)
            data[at] = QChar::LineSeparator;
    return text;
}

} // namespace

void SourceViewer::loadFile(const QString& fileName)
{
    textView_->clear();
    QString text = groupedLines(loadSourceText(fileName));
    // Every new width of the text area is a pass over all of a long text's
    // blocks: the window takes its size before the text goes in.
    placeOnce();
    textView_->setPlainText(text);
}

void SourceViewer::placeOnce()
{
    if (placed_)
        return;
    placed_ = true;
    // Before the window is mapped: a resize just after the map can cross
    // the window manager's first configure and be undone by it.
    setOuterSizeAndCentre(this, QSize(821, 579));
}

void SourceViewer::showFile(const QString& fileName)
{
    setWindowTitle(viewerCaption(QString()));
    textView_->clear();
    loadFile(fileName);
    setWindowTitle(viewerCaption(shownPath(fileName)));
}

void SourceViewer::setNextHint(const QString& hint) { nextButton_->setToolTip(hint); }

void SourceViewer::setFileList(const QStringList& fileNames)
{
    fileList_ = fileNames;
    filesRemaining_ = std::int16_t(std::min<qsizetype>(fileNames.size() - 1, INT16_MAX));
    nextFileIndex_ = 1;
}

void SourceViewer::chooseFont()
{
    // From the font on the screen, so that OK without a change keeps it.
    if (const auto font = Dialogs::current().chooseFont(this, fontInUse(textView_->font())))
        textView_->setFont(*font);
}

void SourceViewer::printText()
{
    QPrinter printer;
    if (!Dialogs::current().choosePrinter(this, printer))
        return;
    // "Selection" prints the selected text; with nothing selected, and for any
    // other range, the whole text.
    const QTextCursor cursor = textView_->textCursor();
    const bool selection = printer.printRange() == QPrinter::Selection && cursor.hasSelection();
    printPlainLines(printedLines(selection ? cursor.selectedText() : textView_->toPlainText()), printer);
}

void SourceViewer::copySelection()
{
    if (textView_->textCursor().hasSelection())
        textView_->copy();
}

void SourceViewer::showNextFile()
{
    if (filesRemaining_ <= 0) {
        close();
        return;
    }
    textView_->clear();
    if (nextFileIndex_ < 0 || nextFileIndex_ >= fileList_.size())
        throw Error(kind::ListIndex, QStringLiteral("List index out of bounds (%1)").arg(nextFileIndex_));
    const QString fileName = fileList_.at(nextFileIndex_);
    // The step is taken also when the file cannot be read: after its message the
    // next Next goes on to the file after it instead of failing on it again.
    setNextHint(filesRemaining_ < 2 ? ReturnHint : ViewNextHint);
    --filesRemaining_;
    ++nextFileIndex_;
    showFile(fileName);
    textView_->viewport()->update();
}

void SourceViewer::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    textView_->setFocus();
    placeOnce();
}

} // namespace vantry
