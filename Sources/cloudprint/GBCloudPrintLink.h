/*
 * Holds a resource's address as text. The base entryPoint() prefers a href that is not null to any
 * other source of a path, even if the text is empty.
 */
#pragma once

#include "GBCloudPrintObject.h"

// Where a resource lives on the service.
class GBCloudPrintLink : public GBCloudPrintObject
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintLink)

    QString resourceName() const override { return QStringLiteral("Link"); }

    QString href() const { return m_href; }
    void setHref(const QString &href) { m_href = href; }

protected:
    void visitFields(GBCloudPrintFieldVisitor &visitor) override
    {
        GBCloudPrintObject::visitFields(visitor);
        visitor.string(QStringLiteral("href"), m_href);
    }

private:
    QString m_href;
};
