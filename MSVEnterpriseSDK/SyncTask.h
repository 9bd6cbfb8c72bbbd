/*
 * Declares a GET request that supplies its own address, query string and parsers and leaves the
 * exchange to its executor. The results are picked up in onAfterDataParsing(), which the executor
 * calls only for a run that has not been cancelled by then.
 */
#pragma once

#include "DirectoryXmlParser.h"
#include "JobXmlParser.h"
#include "OVSearchDelegate.h"
#include "ServicesXmlParser.h"
#include "Task.h"

// Reads a user's directories, services and jobs in one answer.
class SyncTask : public Task
{
public:
    // Not owned.
    OVSyncDelegate *syncDelegate() const { return m_syncDelegate; }
    void setSyncDelegate(OVSyncDelegate *delegate) { m_syncDelegate = delegate; }
    const QList<OVServicePtr> &services() const { return m_services; }
    void setServices(const QList<OVServicePtr> &services) { m_services = services; }
    bool succeeded() const { return m_succeeded; }

    std::optional<QString> getUrl() override;
    // "services=" and the encoded "directory-service" pairs; nothing for an empty list.
    std::optional<QString> getQueryString() override;
    std::optional<QString> getHttpMethod() override { return QStringLiteral("GET"); }
    QList<std::shared_ptr<Parser>> getParsers() override;
    void onAfterDataParsing(XmlParserHelper *helper, const MSVResponseMessagePtr &message) override;
    void onCancelingTask() override;

private:
    OVSyncDelegate *m_syncDelegate = nullptr;
    QList<OVServicePtr> m_services;
    // Null until assigned. The executor asks for parsers only after a non-empty answer has
    // arrived.
    std::shared_ptr<DirectoryXmlParser> m_directoryParser;
    std::shared_ptr<ServicesXmlParser> m_serviceParser;
    std::shared_ptr<JobXmlParser> m_jobParser;
    // Starts as false, so a run that ends before a hook sets it does not read as a success.
    bool m_succeeded = false;
};
