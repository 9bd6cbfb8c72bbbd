#pragma once

#include "JobXmlParser.h"
#include "PrintArguments.h"

// Closes the job so that the service processes it; the answer brings the job's new status.
class MSVClosePrintJobTask : public Task
{
public:
    const OVJobPtr &job() const { return m_job; }
    void setJob(const OVJobPtr &job) { m_job = job; }

    std::optional<QString> getUrl() override;
    std::optional<QString> getHttpMethod() override { return QStringLiteral("GET"); }
    QList<std::shared_ptr<Parser>> getParsers() override;

private:
    OVJobPtr m_job;
    std::shared_ptr<JobXmlParser> m_jobParser;
};
