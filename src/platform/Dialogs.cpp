/*
 * Puts Qt's own dialogs behind an interface whose implementation can be swapped: current() gives
 * the object last passed to install(), or a built-in one when that is nullptr.
 */
#include "platform/Dialogs.h"

#include <QFileDialog>
#include <QFontDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace vantry {
namespace {

class RealDialogs final : public Dialogs {
public:
    QString chooseDirectory(QWidget* parent, const QString& caption, int) override
    {
        return QFileDialog::getExistingDirectory(parent, caption);
    }
    std::optional<QFont> chooseFont(QWidget* parent, const QFont& initial) override
    {
        bool ok = false;
        // getFont returns a font even after Cancel, so only ok separates a choice from a dismissed
        // dialog.
        QFont font = QFontDialog::getFont(&ok, initial, parent);
        if (!ok)
            return std::nullopt;
        return font;
    }
    bool choosePrinter(QWidget* parent, QPrinter& printer) override
    {
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    }
};

Dialogs* installed = nullptr;

} // namespace

Dialogs& Dialogs::current()
{
    // Built on the first call and kept until the program ends.
    static RealDialogs real;
    return installed ? *installed : real;
}

void Dialogs::install(Dialogs* dialogs) { installed = dialogs; }

} // namespace vantry
