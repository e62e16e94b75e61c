#pragma once
#include <QDialog>

class QPlainTextEdit;
class QToolButton;
class QWidget;

namespace vantry {

// The source viewer: shows the chosen files one after another, with font choice,
// printing, copying to the clipboard and a step to the next file.
class TViewerForm : public QDialog {
    Q_OBJECT
public:
    explicit TViewerForm(QWidget* parent = nullptr);

    // Replaces the text with the file's; throws Error when it cannot be read.
    void loadFile(const QString& fileName);
    void setNextHint(const QString& hint);

    void FontButtonClick();
    void PrintButtonClick();
    void SpeedButton1Click();
    void NextButtonClick();

    QPlainTextEdit* memo() const { return Memo1; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* Panel1;
    QToolButton* FontButton;
    QToolButton* PrintButton;
    QToolButton* SpeedButton1;
    QToolButton* NextButton;
    QPlainTextEdit* Memo1;
    bool placed_ = false;
};

} // namespace vantry
