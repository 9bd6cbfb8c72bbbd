/*
 * Declares a search task that keeps its directory ID, delegate, outcome and services parser
 * between the hooks of one run. The search settings are not stored here but read from the task's
 * arguments through searchArguments().
 */
#pragma once

#include "OVSearchDelegate.h"
#include "SearchArguments.h"
#include "ServicesXmlParser.h"

// Finds services near a position or by words, in one directory or in all.
class SearchTask : public Task
{
public:
    // Not owned.
    OVSearchDelegate *searchDelegate() const { return m_searchDelegate; }
    void setSearchDelegate(OVSearchDelegate *delegate) { m_searchDelegate = delegate; }
    const QString &directoryId() const { return m_directoryId; }
    void setDirectoryId(const QString &directoryId) { m_directoryId = directoryId; }
    bool succeeded() const { return m_succeeded; }
    const std::shared_ptr<ServicesXmlParser> &servicesXmlParser() const { return m_servicesXmlParser; }
    // Null when the task has no arguments or they are of another type, so callers must check it.
    SearchArguments *searchArguments() const { return dynamic_cast<SearchArguments *>(arguments().get()); }

    void onStartingTask() override;
    std::optional<QString> getUrl() override;
    std::optional<QString> getQueryString() override;
    std::optional<QString> getHttpMethod() override { return QStringLiteral("GET"); }
    QList<std::shared_ptr<Parser>> getParsers() override;
    void onAfterDataParsing(XmlParserHelper *helper, const MSVResponseMessagePtr &message) override;
    void onCancelingTask() override;

private:
    OVSearchDelegate *m_searchDelegate = nullptr;
    QString m_directoryId;
    // Turns true in onAfterDataParsing on HTTP 200, before the delegate is called.
    bool m_succeeded = false;
    // Null until getParsers has run; each call puts a new parser here.
    std::shared_ptr<ServicesXmlParser> m_servicesXmlParser;
};
