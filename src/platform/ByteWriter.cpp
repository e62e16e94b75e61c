/*
 * Passes writes to the system calls unless another writer has been installed, which then receives
 * them all.
 */
#include "platform/ByteWriter.h"

#include <unistd.h>

namespace vantry {
namespace {

class SystemByteWriter final : public ByteWriter {
public:
    ssize_t write(int fd, const void* data, size_t size) override { return ::write(fd, data, size); }
    ssize_t copyRange(int in, int out, size_t size) override
    {
        return ::copy_file_range(in, nullptr, out, nullptr, size, 0);
    }
};

SystemByteWriter systemWriter;
ByteWriter* installed = nullptr;

} // namespace

ByteWriter& ByteWriter::current() { return installed ? *installed : systemWriter; }

// Takes no ownership: the writer must outlive its use or be uninstalled first.
void ByteWriter::install(ByteWriter* writer) { installed = writer; }

} // namespace vantry
