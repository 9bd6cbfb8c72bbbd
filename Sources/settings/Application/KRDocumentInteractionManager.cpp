#include "KRDocumentInteractionManager.h"

#include "foundation/FileManagerExtension.h"
#include "platform/RunLoop.h"
#include "platform/StandardPaths.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

KRDocumentInteractionManager &KRDocumentInteractionManager::sharedInstance()
{
    // Never destroyed: listeners may still remove themselves while the process ends.
    static auto *instance = new KRDocumentInteractionManager;
    return *instance;
}

QString KRDocumentInteractionManager::folder() const
{
    return m_folder.isEmpty() ? platform::StandardPaths::temporaryDirectory() : m_folder;
}

QString KRDocumentInteractionManager::uniqueCopyPath(const QString &folder, const QString &fileName)
{
    const QFileInfo info(fileName);
    return MPExtension::uniquePathInFolder(folder, info.completeBaseName(), nullptr, info.suffix());
}

void KRDocumentInteractionManager::handleDocument(const QUrl &url)
{
    if (!url.isLocalFile())
        return;
    const QString delivered = url.toLocalFile();
    if (delivered.isEmpty())
        return;
    // A copy, not a move: the original stays where the user keeps it.
    const QString copy = uniqueCopyPath(folder(), QFileInfo(delivered).fileName());
    if (QFileInfo(delivered).isFile() && QFile::copy(delivered, copy)) {
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        notifyDelegateWantsToOpenFileAtPath(copy);
    } else {
        notifyDelegateWantsToOpenFileAtPath(delivered);
    }
}

void KRDocumentInteractionManager::addDelegate(KRDocumentInteractionManagerDelegate *delegate)
{
    m_delegatesHolder.addDelegate(delegate);
    // A turn later: the listener is usually a screen still being made.
    if (!m_waitingPaths.isEmpty())
        platform::performOnMainThread([this] { handOnWaitingDocuments(); });
}

void KRDocumentInteractionManager::handOnWaitingDocuments()
{
    if (!hasDelegates())
        return;
    const QStringList waiting = std::exchange(m_waitingPaths, {});
    for (const QString &path : waiting)
        notifyDelegateWantsToOpenFileAtPath(path);
}

void KRDocumentInteractionManager::notifyDelegateWantsToOpenFileAtPath(const QString &path)
{
    // Nobody shows documents yet: kept, not lost.
    if (!hasDelegates()) {
        m_waitingPaths << path;
        return;
    }
    m_delegatesHolder.makeDelegatesPerform(
        &KRDocumentInteractionManagerDelegate::documentInteractionManager, this, path);
}
