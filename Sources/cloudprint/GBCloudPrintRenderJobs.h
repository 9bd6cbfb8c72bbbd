/*
 * Holds the account's render jobs as a list of references rather than as full jobs, visited under
 * the element name "JobReference".
 */
#pragma once

#include "GBCloudPrintJobs.h"

// The account's render jobs.
class GBCloudPrintRenderJobs : public GBCloudPrintObject, public GBCloudPrintJobs
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintRenderJobs)

    QString resourceName() const override { return QStringLiteral("RenderJobs"); }
    QString resourceMediaType() const override { return GBCloudPrint::mediaTypeOfType(QStringLiteral("RenderJobs")); }
    // The same path as GBCloudPrintRenderJob gives, so fetching the list and posting a new job go
    // to one URL and differ in HTTP method and media type.
    QString classEntryPoint() const override { return QStringLiteral("/jobs/renderjobs/"); }

    QList<std::shared_ptr<GBCloudPrintJobReference>> jobReferences() const override { return m_jobReferences.get(); }
    void setJobReferences(const QList<std::shared_ptr<GBCloudPrintJobReference>> &references) override
    {
        m_jobReferences.set(references);
    }

protected:
    void visitFields(GBCloudPrintFieldVisitor &visitor) override
    {
        GBCloudPrintObject::visitFields(visitor);
        visitor.objects(QStringLiteral("JobReference"), m_jobReferences);
    }

private:
    GBCloudPrintChildList<GBCloudPrintJobReference> m_jobReferences { this };
};
