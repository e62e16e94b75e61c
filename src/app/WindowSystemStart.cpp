#include "app/WindowSystemStart.h"

#include <QList>
#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace vantry {
namespace {

struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};

// A message handler is a plain function: what it holds lives here, while a
// WindowSystemStart lives.
QtMessageHandler previousHandler = nullptr;
QList<HeldMessage> held;

void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtFatalMsg) {
        held.append({type, QByteArray(context.category), text});
        return;
    }
    // Only the window-system plugins' words tell what failed.
    QStringList messages;
    for (const HeldMessage& m : held)
        if (m.category.startsWith("qt.qpa"))
            messages << m.text;
    messages << text;
    std::fprintf(stderr, "vantry: %s\n", windowSystemFailure(messages).toLocal8Bit().constData());
    std::fflush(stderr);
    // Nothing of the half-made application is worth unwinding.
    std::_Exit(1);
}

} // namespace

WindowSystemStart::WindowSystemStart() { previousHandler = qInstallMessageHandler(holdMessage); }

WindowSystemStart::~WindowSystemStart()
{
    qInstallMessageHandler(previousHandler);
    const QList<HeldMessage> messages = std::exchange(held, {});
    for (const HeldMessage& m : messages) {
        const QMessageLogContext context(nullptr, 0, nullptr, m.category.isEmpty() ? nullptr : m.category.constData());
        if (previousHandler)
            previousHandler(m.type, context, m.text);
        else
            std::fprintf(stderr, "%s\n", m.text.toLocal8Bit().constData());
    }
}

int WindowSystemStart::fail(const QString& line)
{
    held.clear();
    std::fprintf(stderr, "vantry: %s\n", line.toLocal8Bit().constData());
    return 1;
}

QString windowSystemFailure(const QStringList& messages)
{
    static const QRegularExpression x11(QStringLiteral("could not connect to display ?(\\S*)"));
    for (const QString& m : messages) {
        const QRegularExpressionMatch match = x11.match(m);
        if (match.hasMatch()) {
            const QString display = match.captured(1).isEmpty() ? QStringLiteral("named by DISPLAY") : match.captured(1);
            return QStringLiteral("cannot connect to the X display %1 (is its X server running, and may this user "
                                  "use it?)")
                .arg(display);
        }
    }
    // Else what Qt said first, on one line; its last words advise reinstalling, which never helps here.
    for (const QString& m : messages)
        if (!m.startsWith(QLatin1String("This application failed to start")))
            return QStringLiteral("cannot start the window system: %1").arg(m.section(QLatin1Char('\n'), 0, 0).simplified());
    return QStringLiteral("cannot start the window system: no platform plugin of Qt could be started");
}

} // namespace vantry
