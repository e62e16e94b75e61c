#pragma once
#include <QFont>
#include <QString>
#include <optional>

class QWidget;
class QPrinter;

namespace vantry {

// The platform's choice dialogs: directory, font, printer.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // The chosen directory, or an empty string when cancelled; the dialog opens on
    // startDirectory. A typed directory that does not exist is offered for creation.
    virtual QString chooseDirectory(QWidget* parent, const QString& caption, const QString& startDirectory,
                                    int helpContext) = 0;
    // An existing directory to open, or an empty string when cancelled; nothing is created.
    virtual QString openDirectory(QWidget* parent, const QString& caption, const QString& startDirectory) = 0;
    virtual std::optional<QFont> chooseFont(QWidget* parent, const QFont& initial) = 0;
    // True when the user pressed OK; the printer is then set up as chosen.
    virtual bool choosePrinter(QWidget* parent, QPrinter& printer) = 0;
    // The file to save into, empty when cancelled; `filter` names the file types
    // ("RIS (*.ris);;BibTeX (*.bib)") and comes back as the one chosen. An existing
    // file is only chosen after the user agreed to replace it.
    virtual QString chooseSaveFile(QWidget* parent, const QString& caption, const QString& suggestedPath,
                                   QString& filter) = 0;

    static Dialogs& current();
    static void install(Dialogs* dialogs); // nullptr: the real ones
};

} // namespace vantry
