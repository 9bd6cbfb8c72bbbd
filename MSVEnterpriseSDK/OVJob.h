#pragma once

#include "OVFileInfo.h"
#include "OVModelProperty.h"
#include "OVServiceInfo.h"
#include "OVUser.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <optional>

// A print job on the print-locations service: created, given its files, closed, then waiting
// at the location until it is released, usually with its release code.
class OVJob
{
public:
    enum StatusCode : qint32 {
        Created = 1,
        InProgress = 2,
        Processing = 3,
        Ready = 4,
        Cancelled = 10,
        Denied = 11,
        Aborted = 12,
        NotSupported = 13,
    };
    // Release type of a job released with a release code.
    static constexpr qint32 ReleaseTypeReleaseCode = 1;

    OVJob() = default;
    OVJob(const OVJob &) = delete;
    OVJob &operator=(const OVJob &) = delete;

    // Filled-in objects for tests and demonstrations.
    static std::shared_ptr<OVJob> testJob();
    // Five jobs in different states, newest first.
    static QList<std::shared_ptr<OVJob>> testJobs();

    static QString MSVPrintJobStatusString(qint32 statusCode);

    // The whole set at once; upload progress is read from other threads while a print runs.
    QList<OVFileInfoPtr> files() const;
    void setFiles(const QList<OVFileInfoPtr> &files);
    void addFile(const OVFileInfoPtr &file);
    // With an ID, the first file with the same integer ID (no name fallback); without one, the
    // first file whose name matches ignoring case.
    OVFileInfoPtr getFileWithId(std::optional<double> fileId, const QString &name) const;
    // The file that stands for a file of the given ID and name: when both have an ID, by equal
    // integer IDs, otherwise by the name ignoring case (an enterprise service numbers the files
    // itself, the caller's contents carry no IDs).
    OVFileInfoPtr matchingFile(std::optional<double> fileId, const QString &name) const;
    // Replaces the set by the files of an answer, each matched to its earlier record: the
    // earlier progress is kept, and so is its size when the answer names none, and a file once
    // accepted stays accepted (answers to uploads running side by side come in any order). All
    // under the files' lock, so that two answers never undo one another.
    void mergeFiles(const QList<OVFileInfoPtr> &answered);

    OV_PROPERTY(QString, jobId, setJobId)
    OV_PROPERTY(QString, directoryId, setDirectoryId)
    OV_PROPERTY(QDateTime, timestamp, setTimestamp)
    OV_PROPERTY(QString, serviceId, setServiceId)
    OV_PROPERTY(QString, sourceApplication, setSourceApplication)
    OV_PROPERTY(QString, sourceDevice, setSourceDevice)
    OV_PROPERTY(QString, sourceLabel, setSourceLabel)
    OV_PROPERTY(QString, sourceDescription, setSourceDescription)
    OV_PROPERTY(QDateTime, sourceClientTime, setSourceClientTime)
    OV_PROPERTY(qint32, statusCode, setStatusCode)
    OV_PROPERTY(std::optional<double>, statusExtendedCode, setStatusExtendedCode)
    OV_PROPERTY(QString, statusMessage, setStatusMessage)
    OV_PROPERTY(QString, statusDetailedMessage, setStatusDetailedMessage)
    OV_PROPERTY(QString, statusLinkUrl, setStatusLinkUrl)
    OV_PROPERTY(QString, statusLinkText, setStatusLinkText)
    OV_PROPERTY(QString, sessionId, setSessionId)
    OV_PROPERTY(qint32, sessionPlacement, setSessionPlacement)
    OV_PROPERTY(QString, sessionMarker, setSessionMarker)
    OV_PROPERTY(qint32, releaseTypeId, setReleaseTypeId)
    OV_PROPERTY(QString, releaseTypeIcon, setReleaseTypeIcon)
    OV_PROPERTY(QString, releaseTypeLabel, setReleaseTypeLabel)
    OV_PROPERTY(QString, releaseTypeText, setReleaseTypeText)
    OV_PROPERTY(qint32, releaseTerminalId, setReleaseTerminalId)
    OV_PROPERTY(qint32, releasePaymentId, setReleasePaymentId)
    OV_PROPERTY(QString, releaseTerminalIcon, setReleaseTerminalIcon)
    OV_PROPERTY(QString, releasePaymentIcon, setReleasePaymentIcon)
    OV_PROPERTY(QString, releaseTerminalText, setReleaseTerminalText)
    OV_PROPERTY(QString, releasePaymentText, setReleasePaymentText)
    OV_PROPERTY(QString, releaseCode, setReleaseCode)
    OV_PROPERTY(QDateTime, releaseCodeExpiration, setReleaseCodeExpiration)
    OV_PROPERTY(QString, releaseCodeLabel, setReleaseCodeLabel)
    OV_PROPERTY(QString, releaseUser, setReleaseUser)
    OV_PROPERTY(QDateTime, releaseUserExpiration, setReleaseUserExpiration)
    OV_PROPERTY(QString, releaseUserLabel, setReleaseUserLabel)
    OV_PROPERTY(QDateTime, historySessionReleaseDate, setHistorySessionReleaseDate)
    OV_PROPERTY(OVServiceInfoPtr, historySessionServiceInfo, setHistorySessionServiceInfo)
    OV_PROPERTY(QStringList, historySessionFileNames, setHistorySessionFileNames)
    OV_PROPERTY(QString, fileMessage, setFileMessage)
    OV_PROPERTY(QStringList, messages, setMessages)
    // The print location the job went to.
    OV_PROPERTY(OVServiceInfoPtr, serviceSelected, setServiceSelected)
    OV_PROPERTY(QString, suggestionsSource, setSuggestionsSource)
    OV_PROPERTY(QList<OVServiceInfoPtr>, suggestedServices, setSuggestedServices)
    // Set by the print task when the uploads start.
    OV_PROPERTY(QDateTime, uploadStartedAt, setUploadStartedAt)
    // The user the job belongs to, set by job sync.
    OV_PROPERTY(std::shared_ptr<OVUser>, user, setUser)

private:
    mutable QMutex m_filesMutex;
    QList<OVFileInfoPtr> m_files;
};

using OVJobPtr = std::shared_ptr<OVJob>;
