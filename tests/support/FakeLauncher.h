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

    void setResult(bool started) { result_ = started; }
    const QList<Start>& starts() const { return starts_; }
    int count() const { return starts_.size(); }

private:
    QList<Start> starts_;
    bool result_ = true;
};

} // namespace vantry::testing
