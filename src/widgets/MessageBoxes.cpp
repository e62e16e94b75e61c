#include "widgets/MessageBoxes.h"
#include "platform/Error.h"
#include "widgets/SplashWindow.h"

#include <QApplication>
#include <QMessageBox>

namespace vantry {
namespace {

class RealMessageBoxes final : public MessageBoxes {
public:
    BoxAnswer show(const BoxRequest& request) override
    {
        // A splash closes when a window of ours takes the focus; close it here
        // whatever the window manager does with the focus. A window on its way
        // out must not own the box either.
        closeVisibleSplashes();
        QWidget* owner = QApplication::activeWindow();
        if (owner && !owner->isVisible())
            owner = nullptr;
        QMessageBox box(owner);
        box.setWindowTitle(request.caption);
        box.setTextFormat(Qt::PlainText);
        box.setText(request.text);
        switch (request.kind) {
        case BoxKind::Warning: box.setIcon(QMessageBox::Warning); break;
        case BoxKind::Error:
        case BoxKind::Stop: box.setIcon(QMessageBox::Critical); break;
        case BoxKind::Information: box.setIcon(QMessageBox::Information); break;
        case BoxKind::Confirmation: box.setIcon(QMessageBox::Question); break;
        case BoxKind::Plain: box.setIcon(QMessageBox::NoIcon); break;
        }
        if (request.kind == BoxKind::Confirmation) {
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setDefaultButton(QMessageBox::Yes);
            return box.exec() == QMessageBox::Yes ? BoxAnswer::Yes : BoxAnswer::No;
        }
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
        return BoxAnswer::Ok;
    }
};

MessageBoxes* installed = nullptr;

} // namespace

MessageBoxes& MessageBoxes::current()
{
    static RealMessageBoxes real;
    return installed ? *installed : real;
}

void MessageBoxes::install(MessageBoxes* boxes) { installed = boxes; }

QString captionFor(BoxKind kind)
{
    switch (kind) {
    case BoxKind::Warning: return QStringLiteral("Warning");
    case BoxKind::Error: return QStringLiteral("Error");
    case BoxKind::Information: return QStringLiteral("Information");
    case BoxKind::Confirmation: return QStringLiteral("Confirm");
    case BoxKind::Plain: return QStringLiteral("vantry");
    case BoxKind::Stop: return QStringLiteral("Vantry");
    }
    return {};
}

static BoxAnswer showKind(BoxKind kind, const QString& text)
{
    return MessageBoxes::current().show({kind, captionFor(kind), text});
}

void showWarning(const QString& text) { showKind(BoxKind::Warning, text); }
void showErrorBox(const QString& text) { showKind(BoxKind::Error, text); }
void showInformation(const QString& text) { showKind(BoxKind::Information, text); }
bool confirm(const QString& text) { return showKind(BoxKind::Confirmation, text) == BoxAnswer::Yes; }
void showPlain(const QString& text) { showKind(BoxKind::Plain, text); }

void reportError(const std::exception& e)
{
    QString text = messageOf(e);
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    showKind(BoxKind::Stop, text);
}

} // namespace vantry
