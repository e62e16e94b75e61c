#pragma once
#include <QIODevice>
#include <QString>

namespace vantry {

// Opens /dev/null on each of descriptors 0, 1 and 2 the process was started
// without, so that no file opened later takes its number (a table opened as
// descriptor 1 would receive the output). Call it first in main(). Returns
// whether standard output was closed: what is written to it is then lost.
bool claimStandardDescriptors();

// Standard output as a device whose every write is checked: a short or
// failed write (a full disk, /dev/full, a closed descriptor) fails the write
// and is remembered, and finish() flushes and closes the descriptor, which is
// where a file system reports a late write error.
class StandardOutput final : public QIODevice {
public:
    // `wasClosed`: the process was started without it (claimStandardDescriptors).
    explicit StandardOutput(bool wasClosed, int fd = 1);
    ~StandardOutput() override;

    // Closes the descriptor; true when everything written reached it.
    bool finish();
    bool failed() const { return error_ != 0; }
    // "write error: No space left on device", or nothing.
    QString errorText() const;

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    int fd_;
    int error_ = 0;
};

// Writes `text` to standard output and finishes it: 0, or 1 after one line
// "PROGRAM: write error: ..." on standard error. For --help and --version.
int printToStandardOutput(const char* program, const QByteArray& text, bool outputWasClosed);

} // namespace vantry
