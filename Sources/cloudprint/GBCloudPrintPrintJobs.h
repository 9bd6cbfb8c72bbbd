#pragma once

#include "GBCloudPrintJobs.h"
#include "GBCloudPrintPageList.h"

// A page of the account's print jobs, read from "/jobs/printjobs/" with the page asked for.
class GBCloudPrintPrintJobs : public GBCloudPrintPageList, public GBCloudPrintJobs
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintPrintJobs)

    QString resourceName() const override { return QStringLiteral("PrintJobs"); }
    QString resourceMediaType() const override { return GBCloudPrint::mediaTypeOfType(QStringLiteral("PrintJobs")); }
    QString classEntryPoint() const override { return QStringLiteral("/jobs/printjobs/"); }
    // The class path with "Page" and "ResultsPerPage" in its query when they are set; the link
    // plays no part.
    QString entryPoint() const override;

    QList<std::shared_ptr<GBCloudPrintJobReference>> jobReferences() const override { return m_jobReferences.get(); }
    void setJobReferences(const QList<std::shared_ptr<GBCloudPrintJobReference>> &references) override
    {
        m_jobReferences.set(references);
    }

protected:
    void visitFields(GBCloudPrintFieldVisitor &visitor) override
    {
        GBCloudPrintPageList::visitFields(visitor);
        visitor.objects(QStringLiteral("JobReference"), m_jobReferences);
    }

private:
    GBCloudPrintChildList<GBCloudPrintJobReference> m_jobReferences { this };
};
