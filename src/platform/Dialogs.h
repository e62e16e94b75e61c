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
    virtual std::optional<QFont> chooseFont(QWidget* parent, const QFont& initial) = 0;
    // True when the user pressed OK; the printer is then set up as chosen.
    virtual bool choosePrinter(QWidget* parent, QPrinter& printer) = 0;

    static Dialogs& current();
    static void install(Dialogs* dialogs); // nullptr: the real ones
};

} // namespace vantry
