#pragma once
#include <QString>

namespace vantry::testing {

// A file that even root cannot delete: the immutable flag where the file
// system has it; for any other user, a directory without write permission.
// Made on construction; deletable again on destruction.
class UndeletableFile {
public:
    explicit UndeletableFile(const QString& path);
    ~UndeletableFile();
    UndeletableFile(const UndeletableFile&) = delete;
    UndeletableFile& operator=(const UndeletableFile&) = delete;
    bool works() const { return immutable_ || !holder_.isEmpty(); }

private:
    QString path_;
    QString holder_;
    bool immutable_ = false;
};

} // namespace vantry::testing
