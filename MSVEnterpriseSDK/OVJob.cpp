/*
 * Keeps a job's file list behind a mutex and finds files in it by ID or name. The lookups search a
 * copy taken under the lock, while a merge holds the lock from the first match to the replacement.
 * The list holds shared pointers, so a copy still refers to the same file objects; the mutex
 * covers the list, not their fields. The rest names status codes and builds sample jobs.
 */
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
    // QMutex is not recursive, so this reads the member directly; calling files() here would
    // deadlock.
    QList<OVFileInfoPtr> files = m_files;
    files.append(file);
    m_files = files;
}

namespace {

bool jobFileMatches(const OVFileInfo &file, std::optional<double> fileId, const QString &name)
{
    // Fractions are dropped, so 2.0 and 2.7 count as the same ID. Once both sides have an ID the
    // name no longer matters: files 1 and 2 stay distinct even under one name.
    if (fileId && file.fileId())
        return std::trunc(*file.fileId()) == std::trunc(*fileId);
    return !name.isNull() && file.name().compare(name, Qt::CaseInsensitive) == 0;
}

OVFileInfoPtr jobMatchingFile(const QList<OVFileInfoPtr> &files, std::optional<double> fileId, const QString &name)
{
    for (const auto &file : files) {
        if (file && jobFileMatches(*file, fileId, name))
            return file;
    }
    return nullptr;
}

} // namespace

OVFileInfoPtr OVJob::matchingFile(std::optional<double> fileId, const QString &name) const
{
    return jobMatchingFile(files(), fileId, name);
}

void OVJob::mergeFiles(const QList<OVFileInfoPtr> &answered)
{
    QMutexLocker lock(&m_filesMutex);
    for (const OVFileInfoPtr &file : answered) {
        // Searches through the free function because matchingFile() would take the lock already
        // held here.
        const OVFileInfoPtr earlier = jobMatchingFile(m_files, file->fileId(), file->name());
        if (!earlier)
            continue;
        // This hands on the computed percentage, so an earlier accepted file passes on 100
        // whatever value it had stored.
        file->setProgress(earlier->progress());
        if (file->fileSize().isNull())
            file->setFileSize(earlier->fileSize());
        // If "ACCEPTED" is on record and a late answer says "PARTIAL", the new record goes back to
        // "ACCEPTED".
        if (earlier->status().compare(QLatin1String("ACCEPTED"), Qt::CaseInsensitive) == 0)
            file->setStatus(earlier->status());
    }
    // Files the answer leaves out drop from the job here.
    m_files = answered;
}

// Stricter than matchingFile(): asked for ID 3 and "a.pdf", it passes over an "a.pdf" that has no
// ID, where matchingFile() would accept it by name.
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

namespace {

std::shared_ptr<OVJob> makeTestJob(int index, qint32 status)
{
    auto job = std::make_shared<OVJob>();
    job->setJobId(QStringLiteral("test-job-%1").arg(index + 1));
    job->setDirectoryId(QStringLiteral("test-directory-1"));
    job->setServiceId(QStringLiteral("test-service-0"));
    // Each index lies one day (86400000 ms) before the previous one, which puts the list from
    // testJobs() in newest-first order.
    job->setTimestamp(QDateTime::fromMSecsSinceEpoch(1765700000000 - qint64(index) * 86400000, Qt::UTC));
    job->setStatusCode(status);
    job->setStatusMessage(OVJob::MSVPrintJobStatusString(status));
    job->setReleaseTypeId(OVJob::ReleaseTypeReleaseCode);
    // Only a ready job gets a release code; index 0 gives "4711".
    if (status == OVJob::Ready)
        job->setReleaseCode(QString::number(4711 + index));
    auto file = std::make_shared<OVFileInfo>();
    file->setFileId(1);
    file->setName(QStringLiteral("document-%1.pdf").arg(index + 1));
    file->setStatus(QStringLiteral("ACCEPTED"));
    file->setFileSize(QStringLiteral("20480"));
    job->addFile(file);
    auto service = std::make_shared<OVServiceInfo>();
    service->setServiceId(job->serviceId());
    service->setName(QStringLiteral("Print Shop 1"));
    service->setDisplay(QStringLiteral("10 Main Street, Springfield"));
    job->setServiceSelected(service);
    return job;
}

} // namespace

std::shared_ptr<OVJob> OVJob::testJob()
{
    return makeTestJob(0, Ready);
}

QList<std::shared_ptr<OVJob>> OVJob::testJobs()
{
    const QList<qint32> states { Ready, Processing, InProgress, Cancelled, Denied };
    QList<std::shared_ptr<OVJob>> jobs;
    for (int i = 0; i < int(states.size()); ++i)
        jobs.append(makeTestJob(i, states.at(i)));
    return jobs;
}
