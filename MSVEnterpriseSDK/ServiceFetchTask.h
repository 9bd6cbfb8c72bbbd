/*
 * Declares a fetch task whose two IDs must be set before it starts, as the start hook cancels when
 * either is empty. The IDs form the URL, and the parser member carries the services from parsing
 * to the delegate report.
 */
#pragma once

#include "OVSearchDelegate.h"
#include "ServicesXmlParser.h"
#include "Task.h"

// Reads one service again by its directory and service IDs.
class ServiceFetchTask : public Task
{
public:
    // Not owned.
    OVSearchDelegate *serviceFetchDelegate() const { return m_serviceFetchDelegate; }
    // The pointer must stay valid until the reports have been delivered, because the callbacks
    // read this member when they run.
    void setServiceFetchDelegate(OVSearchDelegate *delegate) { m_serviceFetchDelegate = delegate; }
    const QString &serviceId() const { return m_serviceId; }
    void setServiceId(const QString &serviceId) { m_serviceId = serviceId; }
    const QString &directoryId() const { return m_directoryId; }
    void setDirectoryId(const QString &directoryId) { m_directoryId = directoryId; }
    const std::shared_ptr<ServicesXmlParser> &servicesXmlParser() const { return m_servicesXmlParser; }

    void onStartingTask() override;
    std::optional<QString> getUrl() override;
    std::optional<QString> getHttpMethod() override { return QStringLiteral("GET"); }
    QList<std::shared_ptr<Parser>> getParsers() override;
    void onAfterDataParsing(XmlParserHelper *helper, const MSVResponseMessagePtr &message) override;
    void onCancelingTask() override;

private:
    OVSearchDelegate *m_serviceFetchDelegate = nullptr;
    QString m_serviceId;
    QString m_directoryId;
    // Null before getParsers; replaced on each call.
    std::shared_ptr<ServicesXmlParser> m_servicesXmlParser;
};
