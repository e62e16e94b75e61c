#pragma once
#include "platform/ProgramLauncher.h"

#include <QList>

namespace vantry::testing {

// Records every start instead of starting anything and answers with a set
// result. Installs itself on construction, removes itself on destruction.
class FakeLauncher final : public ProgramLauncher {
public:
    struct Start {
        QString program;
        QStringList arguments;
    };

    FakeLauncher();
    ~FakeLauncher() override;

    bool startDetached(const QString& program, const QStringList& arguments) override;
    bool openWithDesktop(const QString& fileName) override;

    void setResult(bool started) { result_ = started; }
    const QList<Start>& starts() const { return starts_; }
    int count() const { return starts_.size(); }
    // The desktop's default handler: what it was asked to open, and its answer.
    void setDesktopResult(bool opened) { desktopResult_ = opened; }
    const QStringList& desktopOpens() const { return desktopOpens_; }

private:
    QList<Start> starts_;
    bool result_ = true;
    QStringList desktopOpens_;
    bool desktopResult_ = false;
};

} // namespace vantry::testing
