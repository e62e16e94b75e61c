#pragma once
#include "platform/Error.h"
#include "widgets/MessageBoxes.h"

#include <QObject>
#include <type_traits>
#include <utility>

namespace vantry {

// Runs f; whatever escapes it goes to the default error report. Nothing may be
// thrown through Qt's event loop.
template <class F>
void guarded(F&& f) noexcept
{
    try {
        std::forward<F>(f)();
    } catch (const std::exception& e) {
        reportError(e);
    } catch (...) {
        reportError(Error(kind::General, QStringLiteral("Unknown error")));
    }
}

namespace detail {
// A handler may take the signal's arguments or none of them. A function template
// of its own, so that the call not taken is never compiled (clang checks such a
// call eagerly inside a generic lambda).
template <class F, class... Args>
void callHandler(F& handler, Args&&... args)
{
    if constexpr (std::is_invocable_v<F&, Args&&...>)
        handler(std::forward<Args>(args)...);
    else
        handler();
}
} // namespace detail

// Connects a signal to a handler through the guard.
template <class Sender, class Signal, class F>
QMetaObject::Connection connectGuarded(Sender* sender, Signal signal, QObject* context, F handler)
{
    return QObject::connect(sender, signal, context, [handler](auto&&... args) mutable {
        guarded([&] { detail::callHandler(handler, std::forward<decltype(args)>(args)...); });
    });
}

} // namespace vantry
