/*
 * Builds a saved-page description of a note by reading its rendered HTML and scanning the text for
 * image tags with regular expressions. Each image source that resolves to an existing file below
 * the page's folder becomes a resource in the map, and each further mention of it adds another
 * range to that resource.
 */
#include "KREvernoteMessageHTMLRepresentation.h"

#include "MPEvernote.h"
#include "MPEvernoteRenderOperation.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

namespace KREvernoteMessageHTMLRepresentation {

namespace {

// A page that was written unchanged may name any file: only files of the note's own folder count.
bool evernoteResourceIsInFolder(const QString &folder, const QString &localPath)
{
    // Rules out absolute paths and sources with a scheme, such as "http:" or "data:", before the
    // disk is consulted.
    if (localPath.isEmpty() || QDir::isAbsolutePath(localPath) || localPath.contains(QLatin1Char(':')))
        return false;
    // Canonical paths resolve links and "..", and are empty for files that do not exist, so
    // "../a.png" and missing images fail the prefix test. The added slash keeps "/n/note2/a.png"
    // from counting as inside "/n/note".
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString canonicalPath = QFileInfo(folder + QLatin1Char('/') + localPath).canonicalFilePath();
    return !canonicalFolder.isEmpty() && canonicalPath.startsWith(canonicalFolder + QLatin1Char('/'));
}

} // namespace

std::shared_ptr<KRHTMLInfo> HTMLInfoForNote(const MPEvernote &note)
{
    const KRFilePtr &page = note.downloadedFile();
    const QString pagePath = page ? page->path() : QString();
    if (pagePath.isEmpty())
        return nullptr;
    const QFileInfo pageInfo(pagePath);
    auto info = std::make_shared<KRHTMLInfo>();
    info->setFile(KRFile::fileWithPath(pageInfo.path()));
    info->setRootFileName(pageInfo.fileName());
    info->setResourcesFolderName(MPEvernoteRenderOperation::ResourcesFolderName);
    info->setCharset(QStringLiteral("utf-8"));
    info->setTitle(note.humanReadableName());

    QFile file(pagePath);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QString text = QString::fromUtf8(file.readAll());

    static const QRegularExpression imageExpression(QStringLiteral("<img.+?src=\"(.+?)\".+?>"));
    static const QRegularExpression typeExpression(QStringLiteral("type=\"(.+?)\""));
    const std::shared_ptr<KRResourceMap> map = info->resourceMap();
    for (const QRegularExpressionMatch &match : imageExpression.globalMatch(text)) {
        if (!match.hasMatch() || match.lastCapturedIndex() != 1)
            continue;
        const QString localPath = match.captured(1);
        if (!evernoteResourceIsInFolder(pageInfo.path(), localPath))
            continue;
        // An image shown twice stays one resource with two ranges.
        std::shared_ptr<KRResourceInfo> resource = map->resourceForLocalPath(localPath);
        if (!resource) {
            const QRegularExpressionMatch type = typeExpression.match(match.captured(0));
            resource = KRResourceInfo::create(QUrl::fromLocalFile(localPath), localPath,
                type.hasMatch() ? type.captured(1) : QStringLiteral("image/jpeg"));
            if (!resource)
                continue;
            map->addResourceInfo(resource);
        }
        // The range covers only the path inside the quotes, in characters of the decoded text: a
        // page that begins with <img src="a.png"/> gives start 10 and length 5.
        resource->addRange(KRRange::rangeWithLocation(quint64(match.capturedStart(1)), quint64(match.capturedLength(1))));
    }
    return info;
}

} // namespace KREvernoteMessageHTMLRepresentation
