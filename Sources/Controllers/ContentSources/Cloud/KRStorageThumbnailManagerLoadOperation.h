#pragma once

#include "platform/Error.h"
#include "platform/Operation.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <mutex>

class KRImageRetrievingOperation;

// Downloads one thumbnail into a new file of a private folder named after the address, on the
// thread the operation stack runs it on, and hands the file's path to its handler on the main
// thread. A failure, an empty answer or an error status reaches the handler as an error; a
// cancelled operation calls nothing.
class KRStorageThumbnailManagerLoadOperation : public platform::Operation
{
public:
    using CompletionHandler = std::function<void(const QString &path, const platform::ErrorPtr &error)>;

    KRStorageThumbnailManagerLoadOperation(const QUrl &URL, const void *sender, CompletionHandler completionHandler);
    ~KRStorageThumbnailManagerLoadOperation() override;

    void main() override;
    void cancel() override;

    const QUrl &URL() const { return m_URL; }
    // Identity only; never dereferenced.
    const void *sender() const { return m_sender; }
    QString pathToThumbnail() const;

    // The folder of the address's thumbnails: a hash of the address in the private temporary folder.
    static QString thumbnailFolderForURL(const QUrl &URL);

private:
    void notifyDidComplete(const platform::ErrorPtr &error);

    const QUrl m_URL;
    const void *const m_sender;
    CompletionHandler m_completionHandler;
    mutable std::mutex m_mutex;
    QString m_pathToThumbnail;
    // The download while it runs.
    KRImageRetrievingOperation *m_retrieval = nullptr;
};
