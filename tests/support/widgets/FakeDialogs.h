#pragma once
#include "widgets/Dialogs.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <functional>

namespace vantry::testing {

// Stands in for the directory, font and print dialogs: records each request and
// answers from a queue. A request without a queued answer fails the running test
// and is answered as cancelled. Installs itself on construction, removes itself on destruction.
class FakeDialogs final : public Dialogs {
public:
    struct DirectoryRequest {
        QString caption;
        int helpContext;
        QString startDirectory;
    };
    // Sets up the printer as a user would and returns whether OK was pressed.
    using PrinterAnswer = std::function<bool(QPrinter&)>;

    FakeDialogs();
    ~FakeDialogs() override;

    QString chooseDirectory(QWidget* parent, const QString& caption, const QString& startDirectory,
                            int helpContext) override;
    // Answered from the same queue as chooseDirectory, recorded with help context 0.
    QString openDirectory(QWidget* parent, const QString& caption, const QString& startDirectory) override;
    std::optional<QFont> chooseFont(QWidget* parent, const QFont& initial) override;
    bool choosePrinter(QWidget* parent, QPrinter& printer) override;
    QString chooseSaveFile(QWidget* parent, const QString& caption, const QString& suggestedPath,
                           QString& filter) override;

    void queueDirectory(const QString& directory) { directories_.append(directory); } // empty: Cancel
    void queueFont(std::optional<QFont> font) { fonts_.append(font); }                // nullopt: Cancel
    void queuePrinter(PrinterAnswer answer) { printers_.append(std::move(answer)); }
    // The file and the file type a user picks; an empty path: Cancel.
    void queueSaveFile(const QString& path, const QString& filter) { saveFiles_.append({path, filter}); }
    const QStringList& saveFileRequests() const { return saveFileRequests_; } // the filters offered

    const QList<DirectoryRequest>& directoryRequests() const { return directoryRequests_; }
    const QList<QFont>& fontRequests() const { return fontRequests_; }
    int printerRequests() const { return printerRequests_; }

private:
    QList<QString> directories_;
    QList<std::optional<QFont>> fonts_;
    QList<PrinterAnswer> printers_;
    QList<DirectoryRequest> directoryRequests_;
    QList<QFont> fontRequests_;
    int printerRequests_ = 0;
    QList<QPair<QString, QString>> saveFiles_;
    QStringList saveFileRequests_;
};

} // namespace vantry::testing
