/*
 * Carries the parameters of a search to the operation that runs it, and defines the response that
 * brings the found services back. The setters store values unchecked and the operation reads them
 * when it starts, so a change made after that has no effect on the running search.
 */
#pragma once

#include "KRMSVRequest.h"

#include "OVService.h"

#include "platform/GeoLocation.h"

#include <QtCore/QList>

#include <optional>

class KRMSVSearchResponse : public KRMSVResponse
{
public:
    using KRMSVResponse::KRMSVResponse;
    // Both lists stay empty until the operation fills them from the SDK's answer.
    QList<std::shared_ptr<OVService>> services;
    // The secure pull-print queues found.
    QList<std::shared_ptr<OVService>> accelerators;
};

// A search for print locations by text and/or position.
class KRMSVSearchRequest : public KRMSVRequest
{
public:
    // The SDK's distance ranges; any other value is none.
    enum Range : qint32 { NoRange = 0, Near = 1, Average = 2, Far = 3 };

    using KRMSVRequest::KRMSVRequest;
    static std::shared_ptr<KRMSVSearchRequest> requestWithUser(const std::shared_ptr<OVUser> &user)
    {
        return std::make_shared<KRMSVSearchRequest>(user);
    }

    const QString &keywords() const { return m_keywords; }
    void setKeywords(const QString &keywords) { m_keywords = keywords; }
    const platform::LocationPtr &LBS() const { return m_LBS; }
    void setLBS(const platform::LocationPtr &location) { m_LBS = location; }
    const QString &content() const { return m_content; }
    void setContent(const QString &content) { m_content = content; }
    // A plain number rather than a Range, so a value outside the enum is passed on unchanged.
    qint32 range() const { return m_range; }
    void setRange(qint32 range) { m_range = range; }
    // None: the SDK's default (50).
    std::optional<double> maxResults() const { return m_maxResults; }
    void setMaxResults(std::optional<double> maxResults) { m_maxResults = maxResults; }
    const QString &directoryID() const { return m_directoryID; }
    void setDirectoryID(const QString &directoryID) { m_directoryID = directoryID; }

    // Makes a new, empty response each time; whoever fills one has to keep that pointer.
    std::shared_ptr<KRMSVResponse> response() const override { return std::make_shared<KRMSVSearchResponse>(user()); }

private:
    QString m_keywords;
    platform::LocationPtr m_LBS;
    QString m_content;
    qint32 m_range = NoRange;
    std::optional<double> m_maxResults;
    QString m_directoryID;
};
