#pragma once

#include "PhotoLibrary.h"

#include "platform/Scheduler.h"

#include <QtCore/QFileSystemWatcher>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <atomic>
#include <chrono>
#include <memory>

namespace platform {

// The photo store over a pictures folder: the folder's own pictures are the saved-photos album,
// each subfolder (not hidden) an album whose ID is its path relative to the folder. A photo is
// known by its file URL and dated by its EXIF original date, else its modification time. The
// folder and its albums are watched; a burst of changes (a folder copied in) is posted as one
// change notification once the folder has been quiet for `coalescingDelay`. Main thread.
class FolderPhotoLibrary : public PhotoLibrary
{
public:
    static constexpr std::chrono::milliseconds DefaultCoalescingDelay { 500 };

    // An empty root takes the setting, else the user's pictures folder.
    explicit FolderPhotoLibrary(const QString &rootPath = QString());
    ~FolderPhotoLibrary() override;

    // The pictures folder of the setting, else the user's (XDG) pictures folder.
    static QString defaultRootPath();
    // The extensions taken as photos, in lower case.
    static const QStringList &photoExtensions();

    QString rootPath() const { return m_rootPath; }
    void setCoalescingDelay(std::chrono::milliseconds delay) { m_coalescingDelay = delay; }

    // Authorized when the folder can be listed, or does not exist yet (an empty store); denied
    // when it exists and may not be read.
    PhotoAuthorizationStatus authorizationStatus() const override;
    // Answers on the next turn of the scheduler, on this thread.
    void enumerateGroups(unsigned types, GroupsBlock groups, FailureBlock failure) override;

    // The folders watched now.
    QStringList watchedFolders() const;

private:
    void watchFolders();
    void folderDidChange(const QString &folder);
    void postChange();

    QString m_rootPath;
    std::chrono::milliseconds m_coalescingDelay = DefaultCoalescingDelay;
    // Timers and the watcher live with this object.
    QObject m_context;
    QFileSystemWatcher m_watcher;
    Scheduler::TimerId m_changeTimer = 0;
    // The folders whose listings are kept while this store watches them.
    QStringList m_countedFolders;
    bool m_changePending = false;
    // Cleared when the store goes: the dates read ahead stop with it.
    std::shared_ptr<std::atomic<bool>> m_alive = std::make_shared<std::atomic<bool>>(true);
};

} // namespace platform
