#pragma once
#include <QString>
#include <QStringList>

#include <memory>

class QProcess;

namespace vantry::bench {

// A virtual X screen of its own (Xvfb on a display number it picks itself),
// ended with the object. No window manager: top-level windows are the root's children.
class VirtualScreen {
public:
    VirtualScreen();
    ~VirtualScreen();
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;
    bool ok() const { return !display_.isEmpty(); }
    const QString& display() const { return display_; } // ":N"

private:
    std::unique_ptr<QProcess> server_;
    QString display_;
};

// One process started and timed from its start until its window titled
// `title` is mapped and first drawn on (the X server's own map and damage
// events), then read (bytes read, peak memory) and ended.
struct ProcessStartUp {
    bool ok = false;
    double ms = 0;
    double mappedMs = 0;      // when the window was mapped
    long long bytesRead = -1; // rchar of the process when its window was drawn
    long peakKb = -1;         // its VmHWM then
    QString error;
};
ProcessStartUp timeProcessStartUp(const QString& display, const QString& program, const QStringList& arguments,
                                  const QString& title, int timeoutMs = 60000);

} // namespace vantry::bench
