#pragma once
#include "platform/ByteWriter.h"

#include <QtGlobal>

namespace vantry::testing {

// Stands in for the copy's write calls: there is no in-kernel copy, and once
// `bytes` bytes are written every further write fails with an I/O error.
// Installs itself on construction, removes itself on destruction.
class FailingWrites final : public ByteWriter {
public:
    explicit FailingWrites(qint64 bytes);
    ~FailingWrites() override;

    ssize_t write(int fd, const void* data, size_t size) override;
    ssize_t copyRange(int in, int out, size_t size) override;

private:
    qint64 limit_;
    qint64 written_ = 0;
};

} // namespace vantry::testing
