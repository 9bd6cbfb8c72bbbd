/*
 * Describes a GET request about one job: the task holds that job and a print delegate, and keeps a
 * job parser beside them.
 */
#pragma once

#include "JobXmlParser.h"
#include "OVPrintDelegate.h"
#include "Task.h"

// Fetches one job again for the job history.
class JobHistoryUpdateTask : public Task
{
public:
    // The job asked for.
    const OVJobPtr &job() const { return m_job; }
    // Keeps the shared pointer itself, so the task and its caller work on one and the same job
    // object.
    void setJob(const OVJobPtr &job) { m_job = job; }
    const OVPrintDelegatePtr &delegate() const { return m_delegate; }
    void setDelegate(const OVPrintDelegatePtr &delegate) { m_delegate = delegate; }

    void onStartingTask() override;
    std::optional<QString> getUrl() override;
    std::optional<QString> getHttpMethod() override { return QStringLiteral("GET"); }
    QList<std::shared_ptr<Parser>> getParsers() override;
    void onAfterDataParsing(XmlParserHelper *helper, const MSVResponseMessagePtr &message) override;
    void onCancelingTask() override;

private:
    OVJobPtr m_job;
    OVPrintDelegatePtr m_delegate;
    std::shared_ptr<JobXmlParser> m_jobParser;
};
