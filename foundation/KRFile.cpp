/*
 * Wraps a URL and derives the local path from it on demand; the queries about the item ask the
 * file manager each time, so their answers follow the disk.
 */
#include "KRFile.h"

#include "platform/FileManager.h"

#include <QtCore/QFileInfo>

KRFile::KRFile(const QUrl &url)
    : m_url(url)
{ }

KRFile::~KRFile() = default;

QUrl KRFile::fileURLForPath(const QString &path)
{
    if (path.isEmpty())
        return {};
    // Resolved against the current directory now, so a later change of directory does not redirect
    // the reference.
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
}

std::shared_ptr<KRFile> KRFile::fileWithPath(const QString &path)
{
    if (path.isEmpty())
        return nullptr;
    return std::make_shared<KRFile>(fileURLForPath(path));
}

std::shared_ptr<KRFile> KRFile::fileWithURL(const QUrl &url)
{
    return std::make_shared<KRFile>(url);
}

QString KRFile::path() const
{
    return m_url.isLocalFile() ? m_url.toLocalFile() : QString();
}

std::optional<QVariantMap> KRFile::fileAttributes() const
{
    const QString filePath = path();
    if (filePath.isEmpty())
        return std::nullopt;
    return platform::FileManager::attributesOfItemAtPath(filePath);
}

bool KRFile::isDirectory() const
{
    const QString filePath = path();
    bool directory = false;
    // The order matters: directory is filled in by the call before it.
    return !filePath.isEmpty() && platform::FileManager::fileExistsAtPath(filePath, &directory) && directory;
}
