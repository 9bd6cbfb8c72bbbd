/*
 * Pairs a DELETE request with a parser for its answer. Set the job before the task starts, as both
 * the URL and the parser are built from it.
 */
#pragma once

#include "JobXmlParser.h"
#include "Task.h"

// Deletes the job on the service.
class MSVCancelPrintJobTask : public Task
{
public:
    const OVJobPtr &job() const { return m_job; }
    void setJob(const OVJobPtr &job) { m_job = job; }

    std::optional<QString> getUrl() override;
    std::optional<QString> getHttpMethod() override { return QStringLiteral("DELETE"); }
    QList<std::shared_ptr<Parser>> getParsers() override;

private:
    OVJobPtr m_job;
    std::shared_ptr<JobXmlParser> m_jobParser;
};
