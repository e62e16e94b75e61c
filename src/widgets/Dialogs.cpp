/*
 * Puts the platform's choice dialogs behind an interface that can be swapped at run time. Callers
 * go through Dialogs::current(), which gives the installed object or else one shared RealDialogs.
 * That class wraps Qt's ready-made dialogs, except that chooseDirectory runs a DirectoryChoice,
 * whose accept() may create the typed directory before the dialog closes. The calls are modal and
 * return only when the user has answered.
 */
#include "widgets/Dialogs.h"
#include "widgets/Guard.h"
#include "widgets/HelpViewer.h"
#include "widgets/MessageBoxes.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace vantry {
namespace {

// Directory choice in which a directory that does not exist may be typed: OK then
// offers to create it; declining returns to the dialog.
class DirectoryChoice final : public QFileDialog {
public:
    DirectoryChoice(QWidget* parent, const QString& caption, const QString& start, int helpContext)
        : QFileDialog(parent, caption)
    {
        // The constructor looks for the button box among the child widgets, and accept() has to
        // run on OK; a native dialog would offer neither.
        setOption(QFileDialog::DontUseNativeDialog);
        setOption(QFileDialog::ShowDirsOnly);
        setFileMode(QFileDialog::Directory);
        setAcceptMode(QFileDialog::AcceptOpen);
        setDirectory(start.isEmpty() ? QDir::currentPath() : start);
        auto* buttons = findChild<QDialogButtonBox*>();
        if (buttons)
            replaceChooseButton(buttons);
        // Zero or a negative context means there is no help: neither the button nor F1 is set up.
        if (helpContext > 0) {
            if (buttons) {
                QPushButton* help = buttons->addButton(QDialogButtonBox::Help);
                help->setObjectName(QStringLiteral("helpButton"));
                connectGuarded(buttons, &QDialogButtonBox::helpRequested, this,
                               [helpContext] { showHelp(helpContext); });
            }
            auto* f1 = new QAction(this);
            f1->setShortcut(QKeySequence(Qt::Key_F1));
            addAction(f1);
            connectGuarded(f1, &QAction::triggered, this, [helpContext](bool) { showHelp(helpContext); });
        }
    }

    // The dialog greys its own choose button out while the typed directory does
    // not exist, so only Enter would reach the question below. Its stand-in stays
    // usable; with nothing typed it chooses the directory shown.
    void replaceChooseButton(QDialogButtonBox* buttons)
    {
        QPushButton* own = buttons->button(QDialogButtonBox::Open);
        if (!own)
            return;
        const QString text = own->text();
        // removeButton only takes the button out of the box and does not delete it, so it is
        // deleted here, after its text has been read.
        buttons->removeButton(own);
        delete own;
        // The accept role makes a click end in accept() below, where the question is asked.
        QPushButton* choose = buttons->addButton(text, QDialogButtonBox::AcceptRole);
        choose->setObjectName(QStringLiteral("chooseButton"));
        choose->setDefault(true);
    }

    void accept() override
    {
        const QStringList chosen = selectedFiles();
        // Returning without the base accept() keeps the dialog open, both when the user declines
        // and when creation fails. mkpath also creates missing parents: for /a/b/c with only /a
        // present it makes b and c.
        if (!chosen.isEmpty() && !QFileInfo::exists(chosen.first())) {
            if (!confirm(QStringLiteral("The specified directory does not exist. Create it?")))
                return;
            if (!QDir().mkpath(chosen.first())) {
                showErrorBox(QStringLiteral("Cannot create directory ") + chosen.first());
                return;
            }
        }
        QFileDialog::accept();
    }
};

class RealDialogs final : public Dialogs {
public:
    QString chooseDirectory(QWidget* parent, const QString& caption, const QString& startDirectory, int helpContext) override
    {
        DirectoryChoice dialog(parent, caption, startDirectory, helpContext);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return dialog.selectedFiles().first();
    }
    QString openDirectory(QWidget* parent, const QString& caption, const QString& startDirectory) override
    {
        return QFileDialog::getExistingDirectory(parent, caption, startDirectory, QFileDialog::ShowDirsOnly);
    }
    std::optional<QFont> chooseFont(QWidget* parent, const QFont& initial) override
    {
        bool ok = false;
        QFont font = QFontDialog::getFont(&ok, initial, parent);
        if (!ok)
            return std::nullopt;
        return font;
    }
    bool choosePrinter(QWidget* parent, QPrinter& printer) override
    {
        QPrintDialog dialog(&printer, parent);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, true);
        return dialog.exec() == QDialog::Accepted;
    }
    QString chooseSaveFile(QWidget* parent, const QString& caption, const QString& suggestedPath, QString& filter) override
    {
        // Preselects the first type: "RIS (*.ris);;BibTeX (*.bib)" gives "RIS (*.ris)". The
        // caller's list is replaced by a single entry even on cancel, so it has to be set again
        // before another call.
        QString chosenFilter = filter.section(QStringLiteral(";;"), 0, 0);
        const QString path = QFileDialog::getSaveFileName(parent, caption, suggestedPath, filter, &chosenFilter);
        filter = chosenFilter;
        return path;
    }
};

// Not owned: whoever installs an object keeps it alive until another one or nullptr is installed.
Dialogs* installed = nullptr;

} // namespace

Dialogs& Dialogs::current()
{
    static RealDialogs real;
    return installed ? *installed : real;
}

void Dialogs::install(Dialogs* dialogs) { installed = dialogs; }

} // namespace vantry
