#pragma once
#include <QDialog>
#include <QFont>
#include <QStringList>

#include <cstdint>

class QPlainTextEdit;
class QToolButton;
class QWidget;

namespace vantry {

// The font the window system shows for a requested one: an asked-for family that
// is not installed is replaced, and the font dialog lists only installed ones.
QFont fontInUse(const QFont& requested);

// The viewer's caption for the file on screen (none: the bare caption).
QString viewerCaption(const QString& fileName);

// The source viewer: shows the chosen files one after another, with font choice,
// printing, copying to the clipboard and a step to the next file.
class SourceViewer : public QDialog {
    Q_OBJECT
public:
    explicit SourceViewer(QWidget* parent = nullptr);

    // Replaces the text with the file's; throws Error when it cannot be read.
    void loadFile(const QString& fileName);
    // Loads the file and names it in the caption; on failure the text is empty
    // and the caption names no file.
    void showFile(const QString& fileName);
    void setNextHint(const QString& hint);
    // The files View chose, the first of them shown: Next steps through the rest.
    void setFileList(const QStringList& fileNames);
    void clearFileList() { fileList_.clear(); }
    const QStringList& fileList() const { return fileList_; }
    int filesRemaining() const { return filesRemaining_; }
    int nextFileIndex() const { return nextFileIndex_; }

    void chooseFont();
    void printText();
    void copySelection();
    void showNextFile();

    QPlainTextEdit* memo() const { return textView_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void placeOnce();

    QWidget* toolPanel_;
    QToolButton* fontButton_;
    QToolButton* printButton_;
    QToolButton* copyButton_;
    QToolButton* nextButton_;
    QPlainTextEdit* textView_;
    bool placed_ = false;
    QStringList fileList_;
    // 16 bits wide, as the list's count and position always were.
    std::int16_t filesRemaining_ = 0;
    std::int16_t nextFileIndex_ = 0;
};

} // namespace vantry
