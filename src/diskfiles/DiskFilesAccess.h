#pragma once

namespace vantry {

class DiskFileBrowser;
class SourceViewer;

// Names of the browser's lists, and the browser kept inside the screen.
void setUpDiskFileBrowserAccess(DiskFileBrowser* browser);
// The viewer's tool buttons named by their hints and pressed by keys, its text
// readable in any theme, the window kept inside the screen.
void setUpSourceViewerAccess(SourceViewer* viewer);

} // namespace vantry
