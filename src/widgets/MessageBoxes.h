#pragma once
#include <QString>
#include <exception>

class QWidget;

namespace vantry {

// The kinds of message box the program shows. Stop is the default error report.
enum class BoxKind { Warning, Error, Information, Confirmation, Plain, Stop };
enum class BoxAnswer { Ok, Yes, No };

// One message box as it would be shown: tests get these instead of a modal window.
struct BoxRequest {
    BoxKind kind;
    QString caption;
    QString text;
};

// The seam every message box goes through. Confirmation boxes offer Yes and No,
// every other kind a single OK.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual BoxAnswer show(const BoxRequest& request) = 0;

    static MessageBoxes& current();
    // Replaces the real boxes (tests); nullptr puts the real ones back.
    static void install(MessageBoxes* boxes);
};

QString captionFor(BoxKind kind);

void showWarning(const QString& text);
void showErrorBox(const QString& text);
void showInformation(const QString& text);
// True only when Yes was pressed.
bool confirm(const QString& text);
// No icon, captioned with the program's file name.
void showPlain(const QString& text);
// The default error report: stop icon, the message and a full stop, OK, caption "Vantry".
void reportError(const std::exception& e);

} // namespace vantry
