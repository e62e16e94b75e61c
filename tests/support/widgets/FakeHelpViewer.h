#pragma once
#include "widgets/HelpViewer.h"

#include <QList>

namespace vantry::testing {

// Records the help contexts asked for instead of opening the help window.
// Installs itself on construction, removes itself on destruction.
class FakeHelpViewer final : public HelpViewer {
public:
    FakeHelpViewer() { HelpViewer::install(this); }
    ~FakeHelpViewer() override { HelpViewer::install(nullptr); }
    void showTopic(const QString&, int context) override { contexts.append(context); }
    QList<int> contexts;
};

} // namespace vantry::testing
