/*
 * Runs a fixed-size dialog for picking files on the mounted volumes, which can then be viewed or
 * copied. A volume chosen in the drop-down, or a directory given by the caller, sets the root of
 * the tree. The tree's current node then decides which directory the file list shows, and View and
 * Copy work on the rows selected there. showDrive() has to run before any node is looked up under
 * a new volume, because it sets the root that the other steps compare with or fall back to. The
 * tree model fills in the background, so hiding rows and scrolling are repeated as its signals
 * arrive.
 */
#include "diskfiles/DiskFileBrowser.h"
#include "widgets/ButtonPictures.h"
#include "diskfiles/CopyOneFile.h"
#include "diskfiles/DiskFileIcons.h"
#include "diskfiles/DiskFilesAccess.h"
#include "diskfiles/DiskFileList.h"
#include "diskfiles/SourceViewer.h"
#include "widgets/WindowPlacement.h"
#include "widgets/Dialogs.h"
#include "platform/FileNames.h"
#include "widgets/Guard.h"
#include "widgets/HelpViewer.h"
#include "widgets/MessageBoxes.h"
#include "widgets/ProgramCursor.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFrame>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QShortcut>
#include <QShowEvent>
#include <QStorageInfo>
#include <QStyle>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace vantry {
namespace {

constexpr int HelpContext = 340;
constexpr int SelectDirectoryHelpContext = 500;

QPushButton* button(QWidget* panel, const char* name, const QString& caption, const QIcon& icon, int top)
{
    auto* b = new QPushButton(icon, caption, panel);
    b->setObjectName(QLatin1String(name));
    // The position counts from the panel, not the dialog: in the right panel, which starts at 457,
    // a button's left edge lies at 457 + 16 = 473.
    b->setGeometry(16, top, 89, 33);
    // A push button in a QDialog is auto-default unless told otherwise, and Return could then
    // click it; here Return is left to the file list's shortcuts.
    b->setAutoDefault(false);
    return b;
}

QFrame* panel(QWidget* parent, const char* name, QRect geometry)
{
    auto* p = new QFrame(parent);
    p->setObjectName(QLatin1String(name));
    p->setFrameStyle(QFrame::Panel | QFrame::Raised);
    p->setGeometry(geometry);
    return p;
}

// Gives one absolute spelling without "." or "..", so "/home/a/../b" becomes "/home/b". This works
// on the text alone: symbolic links are not resolved.
QString cleanDirectory(const QString& directory)
{
    return QDir::cleanPath(QFileInfo(directory).absoluteFilePath());
}

} // namespace

DiskFileBrowser::DiskFileBrowser(SourceViewer* viewer, QWidget* parent) : QDialog(parent), viewer_(viewer)
{
    setObjectName(QStringLiteral("SelFileForm"));
    setWindowTitle(QStringLiteral("Source and  Example Files"));
    // Only the hints named: without CustomizeWindowHint the window manager adds a maximise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QFont formFont(QStringLiteral("MS Sans Serif"), 10, QFont::Bold);
    formFont.setStyleHint(QFont::SansSerif);
    setFont(formFont);
    // The two panels fill this size exactly: 457 + 118 = 575 wide, both 449 high. Changing one
    // means changing the others.
    setFixedSize(575, 449);

    listPanel_ = panel(this, "Panel1", {0, 0, 457, 449});
    directories_ = new QFileSystemModel(this);
    // Only directories enter the tree; the files of the current one come from ordinaryFiles()
    // instead.
    directories_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    directories_->setReadOnly(true);
    directoryTree_ = new QTreeView(listPanel_);
    directoryTree_->setObjectName(QStringLiteral("DirectoryOutline1"));
    directoryTree_->setGeometry(8, 16, 281, 385);
    directoryTree_->setModel(directories_);
    // Column 0 holds the name; the model's other columns (size, type, date) have no place in a
    // directory outline.
    for (int column = 1; column < directories_->columnCount(); ++column)
        directoryTree_->hideColumn(column);
    directoryTree_->setHeaderHidden(true);
    directoryTree_->setUniformRowHeights(true);
    directoryTree_->setIconSize(QSize(16, 16));
    directoryTree_->setSelectionMode(QAbstractItemView::SingleSelection);
    directoryTree_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    directoryTree_->header()->setStretchLastSection(false);

    fileList_ = new QListWidget(listPanel_);
    fileList_->setObjectName(QStringLiteral("FileListBox1"));
    fileList_->setGeometry(298, 16, 146, 418);
    fileList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    fileList_->setUniformItemSizes(true);
    fileList_->setIconSize(QSize(16, 16));

    driveBox_ = new QComboBox(listPanel_);
    driveBox_->setObjectName(QStringLiteral("DriveComboBox1"));
    driveBox_->setGeometry(8, 411, 281, 22);

    buttonPanel_ = panel(this, "Panel2", {457, 0, 118, 449});
    viewButton_ = button(buttonPanel_, "BitBtn2", QStringLiteral("&View"), diskfileicons::view(), 16);
    viewButton_->setToolTip(QStringLiteral("View selected file(s)"));
    copyButton_ = button(buttonPanel_, "BtnCopy", QStringLiteral("&Copy"), diskfileicons::copy(), 56);
    copyButton_->setToolTip(QStringLiteral("Copy selected file(s)"));
    helpButton_ = button(buttonPanel_, "btnHelp", QStringLiteral("&Help"), buttonPicture(ButtonPicture::Help), 96);
    exitButton_ = button(buttonPanel_, "BitBtn3", QStringLiteral("E&xit"), buttonPicture(ButtonPicture::Exit), 136);
    exitButton_->setToolTip(QStringLiteral("Return to Vantry main form"));

    auto* help = new QAction(this);
    help->setShortcut(QKeySequence(Qt::Key_F1));
    help->setShortcutContext(Qt::WindowShortcut);
    addAction(help);
    connectGuarded(help, &QAction::triggered, this, [](bool) { showHelp(HelpContext); });

    // The selection model is created by setModel(), so this connection has to come after it; a
    // later setModel() would leave it attached to the old one.
    connectGuarded(directoryTree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
                   [this](const QModelIndex&, const QModelIndex&) { listCurrentDirectory(); });
    // Neighbours of the volume's node can arrive long after showDrive() has returned, so they are
    // hidden again at each insertion on that level. Insertions deeper in the tree need nothing.
    connectGuarded(directories_, &QFileSystemModel::rowsInserted, this,
                   [this](const QModelIndex& parent, auto&&...) {
                       if (parent == treeRoot_)
                           hideOtherVolumes();
                   });
    // The tree fills and sorts in the background; keep the current directory in
    // sight as it grows, until the user scrolls or clicks in the tree.
    connectGuarded(directories_, &QFileSystemModel::directoryLoaded, this, [this](auto&&...) { scrollToCurrentLater(); });
    connectGuarded(directories_, &QFileSystemModel::layoutChanged, this, [this](auto&&...) { scrollToCurrentLater(); });
    // actionTriggered reports the user's moves of the bar and not setValue(), so the scrolling
    // done by scrollTreeTo() does not switch the following off.
    connect(directoryTree_->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { keepCurrentInSight_ = false; });
    connect(directoryTree_, &QTreeView::pressed, this, [this] { keepCurrentInSight_ = false; });
    connectGuarded(driveBox_, &QComboBox::currentIndexChanged, this, [this](int) { showChosenDrive(); });
    connectGuarded(fileList_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { viewSelectedFiles(); });
    // Return on a file views it, as a double click does.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* view = new QShortcut(QKeySequence(key), fileList_);
        // Active only while the list itself has the focus, so Return in the tree or the drive box
        // does not open the viewer.
        view->setContext(Qt::WidgetShortcut);
        connectGuarded(view, &QShortcut::activated, this, [this] { viewSelectedFiles(); });
    }
    connectGuarded(viewButton_, &QPushButton::clicked, this, [this](bool) { viewSelectedFiles(); });
    connectGuarded(copyButton_, &QPushButton::clicked, this, [this](bool) { copySelectedFiles(); });
    connectGuarded(helpButton_, &QPushButton::clicked, this, [](bool) { showHelp(HelpContext); });
    connectGuarded(exitButton_, &QPushButton::clicked, this, [this](bool) { closeBrowser(); });

    fillDrives();
    setUpDiskFileBrowserAccess(this);
}

void DiskFileBrowser::fillDrives()
{
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        // A mount point can also be a single file, which could not serve as the root of a tree;
        // the isDir() test drops it.
        if (volume.isValid() && volume.isReady() && QFileInfo(volume.rootPath()).isDir())
            roots.append(volume.rootPath());
    }
    roots.removeDuplicates();
    std::sort(roots.begin(), roots.end());
    // The first item added to an empty box becomes its current one, and without the blocker that
    // would run showChosenDrive() while the dialog is still being built.
    const QSignalBlocker blocker(driveBox_);
    for (const QString& root : roots)
        driveBox_->addItem(style()->standardIcon(QStyle::SP_DriveHDIcon), root, root);
}

// Gives the row of a volume, adding one if the box lacks it, as for a volume mounted since
// fillDrives() ran. The search goes by the stored path, since the label may be spelled
// differently. A new row goes to the end, outside the sorted order: with rows 0 to 2 present it
// becomes row 3.
int DiskFileBrowser::driveRow(const QString& root)
{
    int row = driveBox_->findData(root);
    if (row < 0) {
        const QSignalBlocker blocker(driveBox_);
        driveBox_->addItem(style()->standardIcon(QStyle::SP_DriveHDIcon), shownPath(root), root);
        row = driveBox_->count() - 1;
    }
    return row;
}

void DiskFileBrowser::showDrive(const QString& root)
{
    driveRoot_ = cleanDirectory(root);
    directories_->setRootPath(driveRoot_);
    // The tree shows the volume's root as its one top node.
    treeRoot_ = directories_->index(driveRoot_).parent();
    directoryTree_->setRootIndex(treeRoot_);
    hideOtherVolumes();
    directoryTree_->expand(directories_->index(driveRoot_));
}

void DiskFileBrowser::hideOtherVolumes()
{
    const QModelIndex rootNode = directories_->index(driveRoot_);
    // Each row is set either way, not only hidden, so a volume hidden under an earlier choice
    // appears again when it becomes the root.
    for (int row = 0; row < directories_->rowCount(treeRoot_); ++row)
        directoryTree_->setRowHidden(row, treeRoot_, directories_->index(row, 0, treeRoot_) != rootNode);
}

void DiskFileBrowser::showDirectory(const QString& directory)
{
    const QString clean = cleanDirectory(directory);
    // A collection whose directory Qt cannot name is reached through a descriptor
    // (/proc/self/fd/N): that directory stands for its volume, not /proc.
    QString root = heldDirectoryOf(clean);
    if (root.isEmpty())
        root = QStorageInfo(clean).rootPath();
    // Without a known volume, as for a directory that does not exist, the tree starts at the file
    // system's root.
    if (root.isEmpty())
        root = QDir::rootPath();
    {
        // Moving the box would otherwise run showChosenDrive(), which makes the volume's root the
        // current directory.
        const QSignalBlocker blocker(driveBox_);
        driveBox_->setCurrentIndex(driveRow(root));
    }
    showDrive(root);
    const QModelIndex node = directories_->index(clean);
    // Open every level down to the directory, so the user sees where it lies.
    for (QModelIndex up = node.parent(); up.isValid() && up != treeRoot_; up = up.parent())
        directoryTree_->expand(up);
    directoryTree_->setCurrentIndex(node);
    scrollTreeTo(node, QAbstractItemView::EnsureVisible);
    directoryTree_->expand(node);
    keepCurrentInSight_ = true;
    // Called outright because currentChanged stays silent when the node was current already; the
    // list would then not be read again.
    listCurrentDirectory();
}

// Brings the node's row into view with every name read from its start: scrolling
// to a deep node also scrolls sideways, which cut the start off every name.
void DiskFileBrowser::scrollTreeTo(const QModelIndex& node, QAbstractItemView::ScrollHint hint)
{
    directoryTree_->scrollTo(node, hint);
    directoryTree_->horizontalScrollBar()->setValue(directoryTree_->horizontalScrollBar()->minimum());
}

void DiskFileBrowser::scrollToCurrentLater()
{
    if (!keepCurrentInSight_)
        return;
    // Waits for the event loop, so that the view has dealt with the model's change before it
    // scrolls. The user may scroll or click in between, hence the second look at the flag.
    QTimer::singleShot(0, this, [this] {
        if (!keepCurrentInSight_)
            return;
        // A level listed again (its watcher saw a change) can drop the current node: take it up again.
        if (!directoryTree_->currentIndex().isValid() && !currentDirectory_.isEmpty()) {
            const QModelIndex node = directories_->index(currentDirectory_);
            if (node.isValid())
                directoryTree_->setCurrentIndex(node);
        }
        scrollTreeTo(directoryTree_->currentIndex(), QAbstractItemView::PositionAtCenter);
    });
}

void DiskFileBrowser::listCurrentDirectory()
{
    const QModelIndex current = directoryTree_->currentIndex();
    // Set together with the list's rows, which hold bare names: selectedFullNames() joins the two,
    // so neither may change without the other. With no current node the volume's root is listed.
    currentDirectory_ = current.isValid() ? directories_->filePath(current) : driveRoot_;
    fileList_->clear();
    for (const QString& name : ordinaryFiles(currentDirectory_)) {
        // Shown as a person reads it; opened by the name as stored.
        auto* item = new QListWidgetItem(iconFor(QFileInfo(joinDirectory(currentDirectory_, name))), shownFileName(name),
                                         fileList_);
        item->setData(Qt::UserRole, name);
    }
    // The first file selected, not only focused, so that View works at once.
    if (fileList_->count() > 0)
        fileList_->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
}

void DiskFileBrowser::showChosenDrive()
{
    const QString root = driveBox_->currentData().toString();
    if (root.isEmpty())
        return;
    showDrive(root);
    directoryTree_->setCurrentIndex(directories_->index(driveRoot_));
    listCurrentDirectory();
}

QIcon DiskFileBrowser::iconFor(const QFileInfo& info)
{
    // One look-up per file type keeps a large directory quick to list.
    const QString suffix = info.suffix().toLower();
    // The key is the last suffix in lower case: "A.TXT" and "b.txt" share "txt", and all files
    // without a suffix share the icon of the first one met.
    auto found = iconsBySuffix_.constFind(suffix);
    if (found != iconsBySuffix_.cend())
        return *found;
    static const QFileIconProvider provider;
    const QIcon icon = provider.icon(info);
    iconsBySuffix_.insert(suffix, icon);
    return icon;
}

// Names come in list order, not in the order of clicking: selecting the third file and then the
// first gives first, third.
QStringList DiskFileBrowser::selectedFullNames() const
{
    QStringList names;
    for (int row = 0; row < fileList_->count(); ++row) {
        const QListWidgetItem* item = fileList_->item(row);
        if (item->isSelected())
            names.append(joinDirectory(currentDirectory_, item->data(Qt::UserRole).toString()));
    }
    return names;
}

void DiskFileBrowser::viewSelectedFiles()
{
    const QStringList names = selectedFullNames();
    if (names.isEmpty()) {
        showErrorBox(QStringLiteral("No file selected"));
        return;
    }
    // The viewer holds the list while it shows; it goes when the viewer closes or cannot load.
    viewer_->setFileList(names);
    // exec() returns only when the viewer closes, so the list lasts as long as the viewer needs
    // it; the guard also clears it when showFile() throws.
    const auto discardList = qScopeGuard([this] { viewer_->clearFileList(); });
    try {
        // The caption names the file on screen, the first one chosen.
        viewer_->showFile(names.first());
        viewer_->setNextHint(names.size() > 1 ? QStringLiteral("View next file") : QStringLiteral("Return to file list"));
        viewer_->exec();
    } catch (const std::exception& e) {
        showErrorBox(messageOf(e));
    }
}

void DiskFileBrowser::copySelectedFiles()
{
    // The directory choice opens on the directory this window shows.
    const QString target = Dialogs::current().chooseDirectory(this, QStringLiteral("Select Directory"),
                                                              currentDirectory_, SelectDirectoryHelpContext);
    if (target.isEmpty())
        return;
    setProgramCursor(CursorSetting::HourGlass);
    auto restoreCursor = qScopeGuard([] { setProgramCursor(CursorSetting::Default); });
    // An error leaves this method with the guard resetting the cursor and no count shown, though
    // the files before the failing one are copied. With nothing selected the count is 0.
    const int count = copyFiles(selectedFullNames(), target);
    // The cursor is put back before the message box opens, not after the user has closed it; the
    // guard is then no longer needed.
    restoreCursor.dismiss();
    setProgramCursor(CursorSetting::Default);
    showInformation(QString::number(count) + QStringLiteral(" files copied"));
}

void DiskFileBrowser::closeBrowser() { close(); }

void DiskFileBrowser::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    fileList_->setFocus();
    // Centred on the first showing only, so a window the user has moved is not pulled back when
    // shown again.
    if (!placed_) {
        placed_ = true;
        centreOnScreen(this);
    }
}

} // namespace vantry
