#pragma once

#include "GBCloudPrintObject.h"

// A URI the client performs a request on. Its element holds only the URI as text: no attributes,
// no link, no children.
class GBCloudPrintAction : public GBCloudPrintObject
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintAction)

    QString URI() const { return m_URI; }
    void setURI(const QString &URI) { m_URI = URI; }
    // The HTTP method of the request; the base has none and is never performed.
    virtual QString method() const { return {}; }

    QString entryPoint() const override { return m_URI; }
    bool isEqual(const GBCloudPrintObject &other) const override;
    bool encodeWithXMLCoder(MPXMLCoder &coder) const override;
    bool setupWithXMLCoder(MPXMLCoder &coder) override;

private:
    QString m_URI;
};

class GBCloudPrintGETAction : public GBCloudPrintAction
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintGETAction)
    QString method() const override { return QStringLiteral("GET"); }
};

class GBCloudPrintPOSTAction : public GBCloudPrintAction
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintPOSTAction)
    QString method() const override { return QStringLiteral("POST"); }
};

class GBCloudPrintPUTAction : public GBCloudPrintAction
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintPUTAction)
    QString method() const override { return QStringLiteral("PUT"); }
};
