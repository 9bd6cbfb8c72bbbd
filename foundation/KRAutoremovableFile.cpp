#include "KRAutoremovableFile.h"

#include "platform/Dispatch.h"
#include "platform/FileManager.h"

KRAutoremovableFile::KRAutoremovableFile(const QUrl &url)
    : KRFile(url)
{ }

KRAutoremovableFile::~KRAutoremovableFile()
{
    const QString filePath = path();
    if (filePath.isEmpty())
        return;
    // Takes only the path: the reference is gone by the time the task runs. Failures are of no use
    // to anybody here, so they are dropped.
    platform::Dispatch::async([filePath]() { platform::FileManager::removeItemAtPath(filePath); });
}

std::shared_ptr<KRAutoremovableFile> KRAutoremovableFile::fileWithPath(const QString &path)
{
    if (path.isEmpty())
        return nullptr;
    return std::make_shared<KRAutoremovableFile>(fileURLForPath(path));
}

std::shared_ptr<KRAutoremovableFile> KRAutoremovableFile::fileWithURL(const QUrl &url)
{
    return std::make_shared<KRAutoremovableFile>(url);
}
