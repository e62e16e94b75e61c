/*
 * Ties a cache writer's life to the main window, which owns the job as its QObject parent.
 */
#include "app/SideTableCacheJob.h"
#include "browser/MainWindow.h"
#include "data/SideTableCache.h"

namespace vantry {

SideTableCacheJob::SideTableCacheJob(MainWindow* window)
    : QObject(window), writer_(std::make_unique<SideTableCacheWriter>(window->databaseDir(), window->authorList()))
{
}

// Defined here because unique_ptr needs the complete SideTableCacheWriter to delete it.
SideTableCacheJob::~SideTableCacheJob() = default;

} // namespace vantry
