#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <memory>

class GBPrintService;

// The resources of the cloud print service the job history reads. The cloud print client fills
// them in when it resolves them; their wire form is that client's business.
class GBCloudPrintObject
{
public:
    virtual ~GBCloudPrintObject() = default;
    // The resource's path at the service.
    QString entryPoint() const { return m_entryPoint; }
    void setEntryPoint(const QString &entryPoint) { m_entryPoint = entryPoint; }

private:
    QString m_entryPoint;
};

class GBCloudPrintPrintJobStatus : public GBCloudPrintObject
{
public:
    QString state() const { return m_state; }
    void setState(const QString &state) { m_state = state; }
    // XML date-time text.
    QString dateTimeAtCreation() const { return m_dateTimeAtCreation; }
    void setDateTimeAtCreation(const QString &text) { m_dateTimeAtCreation = text; }

private:
    QString m_state;
    QString m_dateTimeAtCreation;
};

// One entry of the account's job list.
class GBCloudPrintJobReference
{
public:
    QString dateTimeAtCreation() const { return m_dateTimeAtCreation; }
    void setDateTimeAtCreation(const QString &text) { m_dateTimeAtCreation = text; }
    // Where the job resource lives.
    QString entryPoint() const { return m_entryPoint; }
    void setEntryPoint(const QString &entryPoint) { m_entryPoint = entryPoint; }
    QString jobID() const { return m_jobID; }
    void setJobID(const QString &jobID) { m_jobID = jobID; }

private:
    QString m_dateTimeAtCreation;
    QString m_entryPoint;
    QString m_jobID;
};

// A page of the account's job list, newest first.
class GBCloudPrintPrintJobs : public GBCloudPrintObject
{
public:
    quint64 resultsPerPage() const { return m_resultsPerPage; }
    void setResultsPerPage(quint64 count) { m_resultsPerPage = count; }
    quint64 pageNumber() const { return m_pageNumber; }
    void setPageNumber(quint64 page) { m_pageNumber = page; }
    QList<std::shared_ptr<GBCloudPrintJobReference>> jobReferences() const { return m_jobReferences; }
    void setJobReferences(const QList<std::shared_ptr<GBCloudPrintJobReference>> &references)
    {
        m_jobReferences = references;
    }
    quint64 numberOfPages() const { return m_numberOfPages; }
    void setNumberOfPages(quint64 count) { m_numberOfPages = count; }

private:
    quint64 m_resultsPerPage = 0;
    quint64 m_pageNumber = 0;
    QList<std::shared_ptr<GBCloudPrintJobReference>> m_jobReferences;
    quint64 m_numberOfPages = 0;
};

// An action resource performed with PUT.
class GBCloudPrintPUTAction : public GBCloudPrintObject
{
public:
    QString URI() const { return m_URI; }
    void setURI(const QString &uri) { m_URI = uri; }

private:
    QString m_URI;
};

class GBCloudPrintPrintJob : public GBCloudPrintObject
{
public:
    GBCloudPrintPrintJob() = default;
    // The job resource a list entry names.
    explicit GBCloudPrintPrintJob(const GBCloudPrintJobReference &reference)
        : m_jobID(reference.jobID())
    {
        setEntryPoint(reference.entryPoint());
    }

    QString jobID() const { return m_jobID; }
    void setJobID(const QString &jobID) { m_jobID = jobID; }
    const std::shared_ptr<GBCloudPrintPrintJobStatus> &status() const { return m_status; }
    void setStatus(const std::shared_ptr<GBCloudPrintPrintJobStatus> &status) { m_status = status; }
    // The job description's name.
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    // The processing elements.
    QString deviceID() const { return m_deviceID; }
    void setDeviceID(const QString &deviceID) { m_deviceID = deviceID; }
    QString deviceEmailID() const { return m_deviceEmailID; }
    void setDeviceEmailID(const QString &email) { m_deviceEmailID = email; }
    // The names of the job's documents, in order.
    QStringList documentNames() const { return m_documentNames; }
    void setDocumentNames(const QStringList &names) { m_documentNames = names; }
    const std::shared_ptr<GBCloudPrintPUTAction> &cancel() const { return m_cancel; }
    void setCancel(const std::shared_ptr<GBCloudPrintPUTAction> &action) { m_cancel = action; }

    bool isCompleted() const
    {
        const QString state = m_status ? m_status->state() : QString();
        return state == QLatin1String("Completed") || state == QLatin1String("Cancelled")
            || state == QLatin1String("Aborted") || state == QLatin1String("CompletedWithError");
    }

private:
    QString m_jobID;
    std::shared_ptr<GBCloudPrintPrintJobStatus> m_status;
    QString m_name;
    QString m_deviceID;
    QString m_deviceEmailID;
    QStringList m_documentNames;
    std::shared_ptr<GBCloudPrintPUTAction> m_cancel;
};

// What a cloud print job of the local queue adds to its print job; the cloud print service's job
// class implements it.
class GBCPPrintJob
{
public:
    virtual ~GBCPPrintJob() = default;
    // The service's job once it was made, else null.
    virtual std::shared_ptr<GBCloudPrintPrintJob> printJob() const = 0;
};

// A cloud printer's print service by printer ID and e-mail address. The cloud print service
// installs the maker at start-up; until then, and for two empty arguments, there is none.
namespace GBCPPrintService {
using Maker = std::function<std::shared_ptr<GBPrintService>(const QString &printerID, const QString &email)>;
void setMaker(Maker maker);
std::shared_ptr<GBPrintService> create(const QString &printerID, const QString &email);
} // namespace GBCPPrintService
