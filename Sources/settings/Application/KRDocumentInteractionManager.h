#pragma once

#include "foundation/GBDelegateMultiplexer.h"
#include "foundation/KRRunFolder.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

class KRDocumentInteractionManager;

// Told of each document another program handed over.
class KRDocumentInteractionManagerDelegate
{
public:
    virtual ~KRDocumentInteractionManagerDelegate() = default;
    // The path of the application's own copy, or the delivered path when no copy could be made.
    virtual void documentInteractionManager(KRDocumentInteractionManager *manager, const QString &path) = 0;
};

// Receives documents other programs open here. The handed-over file is the user's own: it is
// copied, under its own name, into a folder of its own in this run's folder of the hand-over folder
// of the private temporary folder, and the copy is what the listeners get (and may remove). The
// copies this run made go when it ends; those of a run that ended otherwise go at the next start.
// Main thread only.
class KRDocumentInteractionManager
{
public:
    static KRDocumentInteractionManager &sharedInstance();
    static void handleDocumentWithURL(const QUrl &url) { sharedInstance().handleDocument(url); }

    // A URL without a local path is ignored. The listeners are told once the copy is made.
    void handleDocument(const QUrl &url);

    // Listeners are not retained; each removes itself before it goes. The first listener gets, a turn
    // later, the documents that arrived while nobody could show them.
    void addDelegate(KRDocumentInteractionManagerDelegate *delegate);
    void removeDelegate(KRDocumentInteractionManagerDelegate *delegate) { m_delegatesHolder.removeDelegate(delegate); }
    void notifyDelegateWantsToOpenFileAtPath(const QString &path);
    // Whether anyone would show a document now (nobody does before the home screen is made).
    bool hasDelegates() const { return !m_delegatesHolder.isEmpty(); }
    // Whether handed-over documents are still being copied (their listeners not told yet): for
    // whoever must wait for them, such as a test.
    bool isCopying() const { return m_copying > 0; }
    // Documents kept until someone shows documents (handed over during the first start's welcome).
    QStringList waitingPaths() const { return m_waitingPaths; }

    // The folder the copies go under; the private temporary folder unless a test chose another.
    QString folder() const;
    void setFolder(const QString &folder) { m_folder = folder; }
    // The hand-over folder in it, which holds one folder per run, locked while the run lasts, and
    // in it one folder per copy.
    QString copiesFolder() const;
    static inline const QString CopiesFolderName = QStringLiteral("Handed over");

    // A path for the file's name in a new private folder of its own in this run's folder, so that
    // the copy is shown under the user's own name; empty when no folder could be made.
    QString makeCopyPath(const QString &fileName);
    // Removes the copies this run made (with their folders), and the hand-over folder once empty.
    // Run at the application's termination.
    void removeCopies();
    // Removes, on a background thread, the folders of the hand-over folder that no running process
    // holds: those of runs that crashed or were killed. Run at the start of the instance that other
    // starts hand their documents to.
    void removeEarlierCopies();

private:
    KRDocumentInteractionManager() = default;

    void handOnWaitingDocuments();

    GBDelegateMultiplexer<KRDocumentInteractionManagerDelegate> m_delegatesHolder;
    QString m_folder;
    QStringList m_waitingPaths;
    // This run's folder in the hand-over folder.
    KRRunFolder m_runFolder;
    int m_copying = 0;
};
