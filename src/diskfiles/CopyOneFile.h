#pragma once
#include <QString>
#include <QStringList>

#include <vector>

namespace vantry {

// Copies source to target, replacing an existing target without asking; the target
// gets the source's modification time. The content goes to a temporary file beside
// the target that replaces it only when complete and on disk, so a failed copy leaves
// an existing target as it was. A target that is the source itself (any spelling,
// hard or symbolic link) is refused before anything is written.
// Throws Error "Cannot open file <source>" / "Cannot create file <target>", or a
// read/write error naming the file.
void copyOneFile(const QString& source, const QString& target);

// Several copies made durable together: each is written to its temporary file by
// add(), and commit() flushes the target file system once and then renames every
// copy into place. Copies not committed are removed with the batch.
class CopyBatch {
public:
    CopyBatch();
    ~CopyBatch();
    CopyBatch(const CopyBatch&) = delete;
    CopyBatch& operator=(const CopyBatch&) = delete;

    // Throws as copyOneFile does; copies added before stay staged.
    void add(const QString& source, const QString& target);
    void commit();

private:
    struct Staged;
    std::vector<Staged> staged_;
};

// Copies each of `sources` into `targetDir` under its own file name, all flushed
// to disk together; returns how many were copied. On a failure the files before
// the failing one are copied and the failure is thrown, as copyOneFile throws it.
int copyFiles(const QStringList& sources, const QString& targetDir);

} // namespace vantry
