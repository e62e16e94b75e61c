#pragma once
#include <QVariant>
#include <cstdint>

namespace vantry {

// A field value as a 32-bit integer: 0 when it is not a number; values beyond
// the range are held at its ends rather than wrapped into other valid ids.
std::int32_t toInt32(const QVariant& value);

} // namespace vantry
