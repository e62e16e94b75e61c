#pragma once
#include "RawBaselines.h"

#include <QDialog>
#include <QWidget>

#include <memory>

namespace vantry::bench {

class BareWindow;

// What the program's first screen holds besides its main window, in plain Qt
// and minimal otherwise: a borderless splash of the same size with the same
// picture and five lines of text, and a dialog with the query dialog's kinds
// of widgets whose author box holds every author.
class BareSplash final : public QWidget {
public:
    BareSplash();
    bool painted() const { return painted_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool painted_ = false;
};

class BareQueryDialog final : public QDialog {
public:
    // `raw` must have loaded its authors and outlive the dialog.
    BareQueryDialog(RawSession& raw, QWidget* parent);
};

// The same job as the program's start-up, in its order: the hour-glass set, the
// splash shown and drawn before the data work, the data read, the window
// filled, the dialog made with its author list. The window is not shown yet.
struct BareStartUp {
    std::unique_ptr<BareSplash> splash;
    std::unique_ptr<RawSession> raw;
    std::unique_ptr<BareWindow> window;
    std::unique_ptr<BareQueryDialog> dialog;
    bool hourGlass = false;
    ~BareStartUp();
};
std::unique_ptr<BareStartUp> bareStartUp(const QString& dir, const QString& title);

// The whole window of the bare minimal program: the data work and the window
// filled, nothing else.
std::unique_ptr<BareStartUp> bareWindowOnly(const QString& dir, const QString& title);

} // namespace vantry::bench
