/*
 * Carries a job's title and originating user between plain accessors and XML. The base class holds
 * both texts and names their elements in visitFields(), so one listing serves writing, reading and
 * comparing. The subclasses supply the resource names, and the render one also gives up its path.
 */
#pragma once

#include "GBCloudPrintObject.h"

// The description of a print or render job. It carries no version attribute.
class GBCloudPrintJobDescription : public GBCloudPrintObject
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintJobDescription)

    QString version() const override { return {}; }

    // The job's title.
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    QString jobOriginatingUserName() const { return m_jobOriginatingUserName; }
    void setJobOriginatingUserName(const QString &name) { m_jobOriginatingUserName = name; }

protected:
    void visitFields(GBCloudPrintFieldVisitor &visitor) override
    {
        GBCloudPrintObject::visitFields(visitor);
        visitor.string(QStringLiteral("Name"), m_name);
        visitor.string(QStringLiteral("JobOriginatingUserName"), m_jobOriginatingUserName);
    }

private:
    QString m_name;
    QString m_jobOriginatingUserName;
};

// Keeps the inherited entryPoint(), so a link with an href gives this description a path, unlike
// its render counterpart.
class GBCloudPrintPrintJobDescription : public GBCloudPrintJobDescription
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintPrintJobDescription)
    QString resourceName() const override { return QStringLiteral("PrintJobDescription"); }
};

class GBCloudPrintRenderJobDescription : public GBCloudPrintJobDescription
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintRenderJobDescription)
    QString resourceName() const override { return QStringLiteral("RenderJobDescription"); }
    // Never addressed by itself, not even through a link.
    QString entryPoint() const override { return {}; }
};
