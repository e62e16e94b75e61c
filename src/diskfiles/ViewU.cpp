/*
 * Shows one text file at a time in a dialog with buttons for font, printing, copying and the next
 * file. loadFile reads the text, groups its lines and puts them in Memo1, which the button
 * handlers then work on. The list of files and the position in it are not held by the window but
 * in the shared programValues(), so they must be set before Next is pressed. Pressing Next with no
 * files remaining closes the dialog.
 */
#include "diskfiles/ViewU.h"
#include "app/ProgramValues.h"
#include "diskfiles/DiskFileIcons.h"
#include "diskfiles/PlainTextPrint.h"
#include "diskfiles/SourceText.h"
#include "diskfiles/WindowPlacement.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "platform/HelpViewer.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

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
    // A click leaves the keyboard focus in the text, so the user can go on scrolling or selecting
    // by keyboard.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true);
    // The panel has no layout, so this position stands; at 0 and 24 with a width of 25, neighbours
    // share one pixel column.
    button->setGeometry(geometry);
    return button;
}

QFont memoFont()
{
    QFont font(QStringLiteral("Courier New"), 10);
    // The hint and the fixed pitch steer the choice of a substitute where Courier New is not
    // installed, so that columns still line up.
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

} // namespace

TViewerForm::TViewerForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ViewerForm"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);
    QFont systemFont(QStringLiteral("System"), 10);
    systemFont.setStyleHint(QFont::SansSerif);
    setFont(systemFont);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(25);
    FontButton = toolButton(Panel1, "FontButton", diskfileicons::font(), QStringLiteral("Change font"), {0, 0, 25, 25});
    PrintButton = toolButton(Panel1, "PrintButton", diskfileicons::print(), QStringLiteral("Print this file"), {24, 0, 25, 25});
    SpeedButton1 = toolButton(Panel1, "SpeedButton1", diskfileicons::copy(),
                              QStringLiteral("Copy selected text to clipboard"), {48, 0, 25, 25});
    NextButton = toolButton(Panel1, "NextButton", diskfileicons::next(), ViewNextHint, {72, 0, 24, 25});

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setFont(memoFont());
    QPalette palette = Memo1->palette();
    palette.setColor(QPalette::Text, Qt::black);
    Memo1->setPalette(palette);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    // The stretch gives the text all height beyond the panel's fixed 25.
    layout->addWidget(Memo1, 1);

    auto* help = new QAction(this);
    help->setShortcut(QKeySequence(Qt::Key_F1));
    // F1 works whichever widget of the window has the focus.
    help->setShortcutContext(Qt::WindowShortcut);
    addAction(help);
    connectGuarded(help, &QAction::triggered, this, [](bool) { showHelp(HelpContext); });

    connectGuarded(FontButton, &QToolButton::clicked, this, [this](bool) { FontButtonClick(); });
    connectGuarded(PrintButton, &QToolButton::clicked, this, [this](bool) { PrintButtonClick(); });
    connectGuarded(SpeedButton1, &QToolButton::clicked, this, [this](bool) { SpeedButton1Click(); });
    connectGuarded(NextButton, &QToolButton::clicked, this, [this](bool) { NextButtonClick(); });

    resize(821, 579);
}

namespace {

// The text area makes a block for every paragraph, which costs far more than the
// text itself (a 5 MB file took a quarter of a second). Lines are therefore held
// in blocks of several, joined by line separators; they show, scroll, copy and
// read back (toPlainText) as the lines they are.
constexpr int LinesPerBlock = 64;

// Every 64th line feed stays and ends a block; the others become line separators. A text of 130
// lines has 129 line feeds: numbers 64 and 128 stay, which makes blocks of 64, 64 and 2 lines. The
// count goes up only at a line feed, as the test before it fails for other characters.
QString groupedLines(QString text)
{
    int line = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == u'\n' && ++line % LinesPerBlock != 0)
            text[i] = QChar::LineSeparator;
    return text;
}

} // namespace

void TViewerForm::loadFile(const QString& fileName)
{
    // Cleared first, so that a file that cannot be read leaves an empty text and not the previous
    // file's.
    Memo1->clear();
    Memo1->setPlainText(groupedLines(loadSourceText(fileName)));
}

void TViewerForm::setNextHint(const QString& hint) { NextButton->setToolTip(hint); }

void TViewerForm::FontButtonClick()
{
    // When no font comes back from the dialog, the present one stays.
    if (const auto font = Dialogs::current().chooseFont(this, Memo1->font()))
        Memo1->setFont(*font);
}

// toPlainText gives the line separators set by groupedLines back as line feeds, so the split finds
// each line of the file.
void TViewerForm::PrintButtonClick()
{
    QPrinter printer;
    if (!Dialogs::current().choosePrinter(this, printer))
        return;
    // Whatever range was picked, the whole text is printed.
    printPlainLines(Memo1->toPlainText().split(QLatin1Char('\n')), printer);
}

void TViewerForm::SpeedButton1Click()
{
    // With nothing selected the clipboard keeps what it held.
    if (Memo1->textCursor().hasSelection())
        Memo1->copy();
}

void TViewerForm::NextButtonClick()
{
    // With three files, the first already shown, filesRemaining is 2 and nextFileIndex 1. The
    // first press shows file 1 and leaves 1 and 2; the second shows file 2, changes the hint to
    // the return text and leaves 0 and 3; the third closes the window.
    ProgramValues& values = programValues();
    if (values.filesRemaining <= 0) {
        close();
        return;
    }
    Memo1->clear();
    // The index is checked here because at() requires one inside the list.
    if (values.nextFileIndex < 0 || values.nextFileIndex >= values.viewFileList.size())
        throw Error(kind::ListIndex, QStringLiteral("List index out of bounds (%1)").arg(values.nextFileIndex));
    loadFile(values.viewFileList.at(values.nextFileIndex));
    setNextHint(values.filesRemaining < 2 ? ReturnHint : ViewNextHint);
    --values.filesRemaining;
    ++values.nextFileIndex;
    Memo1->viewport()->update();
}

void TViewerForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Memo1->setFocus();
    // Placed on the first showing only, so a size or position the user chose survives later ones.
    if (!placed_) {
        placed_ = true;
        // With this as the context, the call is dropped if the window is destroyed before the
        // event loop gets to it.
        QTimer::singleShot(0, this, [this] { setOuterSizeAndCentre(this, QSize(821, 579)); });
    }
}

} // namespace vantry
