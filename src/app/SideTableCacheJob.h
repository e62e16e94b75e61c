#pragma once
#include <QObject>

#include <memory>

namespace vantry {

class MainWindow;
class SideTableCacheWriter;

// The user's cache of side tables for the main window's collection, written on a
// thread of its own while the window is open; stopped and awaited with it.
class SideTableCacheJob : public QObject {
    Q_OBJECT
public:
    explicit SideTableCacheJob(MainWindow* window);
    ~SideTableCacheJob() override;

private:
    std::unique_ptr<SideTableCacheWriter> writer_;
};

} // namespace vantry
