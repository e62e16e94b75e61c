#pragma once
#include <cstddef>
#include <sys/types.h>

namespace vantry {

// The two calls that put a copy's bytes into its file: a seam, so that tests
// can make a write fail part way through a file.
class ByteWriter {
public:
    virtual ~ByteWriter() = default;
    // As ::write.
    virtual ssize_t write(int fd, const void* data, size_t size) = 0;
    // As ::copy_file_range from both files' current offsets.
    virtual ssize_t copyRange(int in, int out, size_t size) = 0;

    static ByteWriter& current();
    // Replaces the system's calls (tests); nullptr puts them back.
    static void install(ByteWriter* writer);
};

} // namespace vantry
