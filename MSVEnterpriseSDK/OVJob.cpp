#include "OVJob.h"

#include <cmath>

QString OVJob::MSVPrintJobStatusString(qint32 statusCode)
{
    switch (statusCode) {
    case Created:
        return QStringLiteral("Created");
    case InProgress:
        return QStringLiteral("InProgress");
    case Processing:
        return QStringLiteral("Processing");
    case Ready:
        return QStringLiteral("Ready");
    case Cancelled:
        return QStringLiteral("Cancelled");
    case Denied:
        return QStringLiteral("Denied");
    case Aborted:
        return QStringLiteral("Aborted");
    case NotSupported:
        return QStringLiteral("NotSupported");
    default:
        return QStringLiteral("Unknown");
    }
}

QList<OVFileInfoPtr> OVJob::files() const
{
    QMutexLocker lock(&m_filesMutex);
    return m_files;
}

void OVJob::setFiles(const QList<OVFileInfoPtr> &files)
{
    QMutexLocker lock(&m_filesMutex);
    m_files = files;
}

void OVJob::addFile(const OVFileInfoPtr &file)
{
    QMutexLocker lock(&m_filesMutex);
    QList<OVFileInfoPtr> files = m_files;
    files.append(file);
    m_files = files;
}

OVFileInfoPtr OVJob::getFileWithId(std::optional<double> fileId, const QString &name) const
{
    const QList<OVFileInfoPtr> all = files();
    if (fileId) {
        const double wanted = std::trunc(*fileId);
        for (const auto &file : all) {
            if (file->fileId() && std::trunc(*file->fileId()) == wanted)
                return file;
        }
        return nullptr;
    }
    if (name.isNull())
        return nullptr;
    for (const auto &file : all) {
        if (file->name().compare(name, Qt::CaseInsensitive) == 0)
            return file;
    }
    return nullptr;
}
