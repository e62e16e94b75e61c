#pragma once
#include <QAbstractItemView>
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

class SourceViewer;

// The disk file browser: drives, directories and the files of one directory,
// viewed in the source viewer or copied into a chosen directory.
class DiskFileBrowser : public QDialog {
    Q_OBJECT
public:
    // The viewer shows the files the View command takes; it outlives this window.
    explicit DiskFileBrowser(SourceViewer* viewer, QWidget* parent = nullptr);

    // Shows the volume that holds the directory in the drive list and the tree,
    // with the directory selected.
    void showDirectory(const QString& directory);
    // The tree's current directory, as the file system names it.
    QString currentDirectory() const { return currentDirectory_; }

    void listCurrentDirectory();
    void showChosenDrive();
    void viewSelectedFiles();
    void copySelectedFiles();
    void closeBrowser();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillDrives();
    int driveRow(const QString& root);
    void showDrive(const QString& root);
    void hideOtherVolumes();
    void scrollToCurrentLater();
    void scrollTreeTo(const QModelIndex& node, QAbstractItemView::ScrollHint hint);
    QStringList selectedFullNames() const;
    QIcon iconFor(const QFileInfo& info);

    SourceViewer* viewer_;
    QFrame* listPanel_;
    QTreeView* directoryTree_;
    QListWidget* fileList_;
    QComboBox* driveBox_;
    QFrame* buttonPanel_;
    QPushButton* viewButton_;
    QPushButton* copyButton_;
    QPushButton* helpButton_;
    QPushButton* exitButton_;

    QFileSystemModel* directories_;
    QString driveRoot_;
    QPersistentModelIndex treeRoot_;
    QString currentDirectory_;
    QHash<QString, QIcon> iconsBySuffix_;
    bool placed_ = false;
    bool keepCurrentInSight_ = false; // until the user moves the tree himself
};

} // namespace vantry
