#pragma once
#include <QDialog>
#include <QHash>
#include <QIcon>
#include <QPersistentModelIndex>

class QComboBox;
class QFileInfo;
class QFileSystemModel;
class QFrame;
class QListWidget;
class QPushButton;
class QTreeView;

namespace vantry {

class TViewerForm;

// The disk file browser: drives, directories and the files of one directory,
// viewed in the source viewer or copied into a chosen directory.
class TSelFileForm : public QDialog {
    Q_OBJECT
public:
    // The viewer shows the files the View command takes; it outlives this window.
    explicit TSelFileForm(TViewerForm* viewer, QWidget* parent = nullptr);

    // Shows the volume that holds the directory in the drive list and the tree,
    // with the directory selected.
    void showDirectory(const QString& directory);
    // The tree's current directory, as the file system names it.
    QString currentDirectory() const { return currentDirectory_; }

    void DirectoryOutline1Change();
    void DriveComboBox1Change();
    void ViewButtonClick();
    void btnCopyClick();
    void ExitButtonClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillDrives();
    int driveRow(const QString& root);
    void showDrive(const QString& root);
    void hideOtherVolumes();
    void scrollToCurrentLater();
    QStringList selectedFullNames() const;
    QIcon iconFor(const QFileInfo& info);

    TViewerForm* viewer_;
    QFrame* Panel1;
    QTreeView* DirectoryOutline1;
    QListWidget* FileListBox1;
    QComboBox* DriveComboBox1;
    QFrame* Panel2;
    QPushButton* BitBtn2;
    QPushButton* BtnCopy;
    QPushButton* btnHelp;
    QPushButton* BitBtn3;

    QFileSystemModel* directories_;
    QString driveRoot_;
    QPersistentModelIndex treeRoot_;
    QString currentDirectory_;
    QHash<QString, QIcon> iconsBySuffix_;
    bool placed_ = false;
    bool keepCurrentInSight_ = false; // until the user moves the tree himself
};

} // namespace vantry
