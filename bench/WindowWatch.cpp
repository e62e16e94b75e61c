/*
 * Runs a private X server and times a child process on it, from its launch until its titled window
 * is mapped and first damaged. The server object owns the Xvfb process and hands out its display
 * name, which the timing function uses for a connection of its own and for the child's
 * environment. That connection must be listening on the root window before the child starts, or
 * early windows would go unseen. From then on the X events drive everything: creation attaches a
 * damage object, mapping picks out the window by title, and damage ends the measurement.
 */
#include "WindowWatch.h"
#include "Measure.h"

#include <QProcess>

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <poll.h>
#include <set>

namespace vantry::bench {
namespace {

// Asks for _NET_WM_NAME first and falls back to WM_NAME, decoding both as UTF-8. The result is
// empty when the window has neither. Each request waits for the server's answer.
QString windowName(xcb_connection_t* c, xcb_window_t window)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 0, 12, "_NET_WM_NAME");
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, cookie, nullptr);
    QString name;
    for (xcb_atom_t property : {atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE), xcb_atom_t(XCB_ATOM_WM_NAME)}) {
        if (property == XCB_ATOM_NONE || !name.isEmpty())
            continue;
        // The length 1024 counts 32-bit units, so up to 4096 bytes of title are read.
        xcb_get_property_reply_t* reply =
            xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
        if (reply) {
            name = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply)),
                                     xcb_get_property_value_length(reply));
            std::free(reply);
        }
    }
    std::free(atom);
    return name;
}

} // namespace

VirtualScreen::VirtualScreen() : server_(std::make_unique<QProcess>())
{
    // -displayfd: the server picks a free display and writes its number once it accepts connections.
    server_->start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                            QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                                            QStringLiteral("tcp")});
    if (!server_->waitForStarted(10000))
        return;
    QByteArray out;
    // The number may arrive in pieces, so reading goes on until the newline. If nothing comes,
    // display_ stays empty and ok() is false.
    while (!out.contains('\n') && server_->waitForReadyRead(20000))
        out += server_->readAllStandardOutput();
    const QByteArray number = out.trimmed();
    if (!number.isEmpty())
        display_ = QStringLiteral(":") + QString::fromLatin1(number);
}

VirtualScreen::~VirtualScreen()
{
    if (server_->state() != QProcess::NotRunning) {
        // A polite end first lets the server remove its lock and socket; it is killed if it has
        // not gone after 5 s.
        server_->terminate();
        if (!server_->waitForFinished(5000)) {
            server_->kill();
            server_->waitForFinished(5000);
        }
    }
}

ProcessStartUp timeProcessStartUp(const QString& display, const QString& program, const QStringList& arguments,
                                  const QString& title, int timeoutMs)
{
    ProcessStartUp result;
    xcb_connection_t* c = xcb_connect(display.toLatin1().constData(), nullptr);
    // xcb_connect returns an object even on failure, so the error must be asked for and the object
    // still disconnected.
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        result.error = QStringLiteral("no X connection to ") + display;
        return result;
    }
    // This reply belongs to the connection and must not be freed, unlike the other replies here.
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c, &xcb_damage_id);
    if (!damage || !damage->present) {
        xcb_disconnect(c);
        result.error = QStringLiteral("the X server has no damage extension");
        return result;
    }
    // The damage extension expects the version exchange before its other requests. The answer
    // itself is not needed.
    std::free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // Reports creation and mapping of the root's direct children, which top-level windows are as
    // long as no window manager reparents them.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    // Wait until the server has applied the selection before the program starts.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    // Taken before start(), so creating the process counts as part of its start-up.
    const auto start = Clock::now();
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) {
        xcb_disconnect(c);
        result.error = QStringLiteral("cannot start ") + program;
        return result;
    }

    std::set<xcb_window_t> watched; // windows with a damage object
    xcb_window_t shown = XCB_NONE;  // the titled window, once mapped
    const int fd = xcb_get_file_descriptor(c);
    while (!result.ok && millisecondsSince(start) < timeoutMs && !xcb_connection_has_error(c)) {
        xcb_generic_event_t* event = xcb_poll_for_event(c);
        // The socket is waited on only once the queue is empty, for 100 ms at most, so the time
        // limit is checked even when no events come.
        if (!event) {
            pollfd p{fd, POLLIN, 0};
            poll(&p, 1, 100);
            continue;
        }
        // The top bit marks events sent by another client and is masked off to leave the type.
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const auto* e = reinterpret_cast<xcb_create_notify_event_t*>(event);
            // Damage is watched from creation on, since waiting for the map event could miss the
            // first drawing.
            if (e->parent == root && watched.insert(e->window).second) {
                xcb_damage_create(c, xcb_generate_id(c), e->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                xcb_flush(c);
            }
        } else if (type == XCB_MAP_NOTIFY) {
            const auto* e = reinterpret_cast<xcb_map_notify_event_t*>(event);
            // The title is read at mapping time, so a splash window under another title is passed
            // over.
            if (shown == XCB_NONE && watched.count(e->window) && windowName(c, e->window) == title) {
                shown = e->window;
                result.mappedMs = millisecondsSince(start);
            }
        } else if (type == damage->first_event + XCB_DAMAGE_NOTIFY) {
            const auto* e = reinterpret_cast<xcb_damage_notify_event_t*>(event);
            if (shown != XCB_NONE && e->drawable == shown) {
                result.ms = millisecondsSince(start);
                result.ok = true;
            }
        }
        std::free(event);
    }
    // Read while the process is still alive, because its counters vanish with it.
    const long pid = long(process.processId());
    if (result.ok) {
        result.bytesRead = bytesRead(pid);
        result.peakKb = peakResidentKbOf(pid);
    } else {
        result.error = QStringLiteral("no window \"%1\" drawn within %2 s").arg(title).arg(timeoutMs / 1000);
    }
    process.kill();
    process.waitForFinished(10000);
    xcb_disconnect(c);
    return result;
}

} // namespace vantry::bench
