#pragma once
#include <QFont>
#include <QStringList>

namespace vantry {

// The family to ask for out of `wanted`: the first that `installed` holds (a
// name there may carry a " [foundry]" tag), alone; where none is installed, the
// whole list, so the font falls back as it always did.
QStringList firstInstalledFamily(const QStringList& wanted, const QStringList& installed);

// The query dialog's font: "MS Sans Serif" or, where it is missing, one of its
// metric look-alikes.
QFont queryDialogFont();

} // namespace vantry
