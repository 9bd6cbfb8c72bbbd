#pragma once

#include <QtCore/QString>

// A private folder of this run's own in a folder that every run of the application shares, made on
// first use and held (locked) for as long as the process lives. A run that starts can so tell the
// folders of runs that ended without their clean-up (crashed, killed), which nobody holds, from
// those of runs still going, and another run's start or quit never takes this run's files. Where
// the filesystem gives no lock (some network ones), the folder serves unheld and no start takes
// it. One thread at a time.
class KRRunFolder
{
public:
    KRRunFolder() = default;
    // Lets the folder go (the lock), leaving it where it is.
    ~KRRunFolder() { release(); }
    KRRunFolder(const KRRunFolder &) = delete;
    KRRunFolder &operator=(const KRRunFolder &) = delete;

    // This run's folder in the shared folder, made (mode 0700) and locked on first use, and made
    // anew when it has gone or the shared folder is another. The shared folder is made when
    // missing, its parent never. Empty when no folder could be made.
    QString path(const QString &sharedFolder);
    // Removes this run's folder with everything in it, then the shared folder when that is left
    // empty. The next path() makes another.
    void remove();

    enum class Leftovers {
        Folders,
        // Also what is not a folder directly in the shared folder (files an earlier layout left).
        FoldersAndFiles,
    };
    // Removes the folders in the shared folder that no running process holds: those of runs that
    // ended without their clean-up. One whose lock cannot be tried stays. Works at once, through
    // whole trees: call it off the interface thread.
    static void removeEndedRuns(const QString &sharedFolder, Leftovers what = Leftovers::Folders);

private:
    void release();

    QString m_path;
    // Open, and locked, as long as the folder is this run's; -1 where the filesystem gives no lock.
    int m_lock = -1;
};
