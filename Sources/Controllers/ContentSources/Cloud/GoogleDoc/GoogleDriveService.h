#pragma once

#include "GoogleDriveAuthorization.h"

#include "platform/RestClient.h"

#include <QtCore/QJsonObject>
#include <QtCore/QUrlQuery>

#include <functional>
#include <memory>

// One query of the Drive API: a path below the API base and its parameters. Answers are objects
// whose "items" list the results; a "nextPageToken" asks for the next page.
struct GoogleDriveQuery
{
    QString path;
    QUrlQuery parameters;

    // The files whose search text matches.
    static GoogleDriveQuery queryForFilesList(const QString &searchText);
    // The changes from the change ID on, without removed files and without subscribed ones.
    static GoogleDriveQuery queryForChangesList(qint64 startChangeId);
    // The signed-in user's record ("user" with "emailAddress").
    static GoogleDriveQuery queryForAbout();
};

// A running query or fetch. Cancelled, it reports nothing more.
class GoogleDriveServiceTicket
{
public:
    void cancel()
    {
        m_cancelled = true;
        if (m_request)
            std::exchange(m_request, nullptr)->cancel();
    }
    bool isCancelled() const { return m_cancelled; }
    // Pages fetched so far.
    int pagesFetched() const { return m_pages; }

private:
    friend class GoogleDriveService;
    platform::RestRequestPtr m_request;
    bool m_cancelled = false;
    bool m_sentAgain = false;
    int m_pages = 0;
};

using GoogleDriveServiceTicketPtr = std::shared_ptr<GoogleDriveServiceTicket>;

// The Drive API client: queries (following every page when asked to) and authorised file
// fetches, on the main thread. The access token goes to the API's own origin and to https
// addresses only. A call refused with 401 is sent again once after the tokens are refreshed; a
// refresh the service refuses fails the call with "json" = {"error": "invalid_grant"}. Errors of
// the service carry its JSON reply under "json". Settings (user defaults): "GoogleDriveAPIBaseURL".
class GoogleDriveService
{
public:
    static inline const QString ErrorDomain = QStringLiteral("GoogleDriveServiceErrorDomain");
    enum ErrorCode {
        RepeatedPageToken = 1,
    };
    static inline const QString APIBaseURLKey = QStringLiteral("GoogleDriveAPIBaseURL");
    // The user-info key of the service's JSON reply.
    static inline const QString JSONKey = QStringLiteral("json");

    using QueryCompletion = std::function<void(const QJsonObject &result, const platform::ErrorPtr &error)>;
    using FetchCompletion = std::function<void(const platform::ErrorPtr &error)>;

    GoogleDriveService();
    ~GoogleDriveService();
    GoogleDriveService(const GoogleDriveService &) = delete;
    GoogleDriveService &operator=(const GoogleDriveService &) = delete;

    const GoogleDriveAuthorizationPtr &authorizer() const { return m_authorizer; }
    void setAuthorizer(const GoogleDriveAuthorizationPtr &authorizer);
    bool shouldFetchNextPages() const { return m_fetchNextPages; }
    void setShouldFetchNextPages(bool fetch) { m_fetchNextPages = fetch; }
    platform::RestClient &rest() { return m_rest; }

    // With every page fetched, the answer's "items" are those of all pages and its other entries
    // the last page's.
    GoogleDriveServiceTicketPtr executeQuery(const GoogleDriveQuery &query, QueryCompletion completion);
    // Writes what the address answers at the path (replacing what is there).
    GoogleDriveServiceTicketPtr fetchFile(const QUrl &url, const QString &downloadPath, FetchCompletion completion);

private:
    using Exchange = std::function<void(const platform::RestResponse &)>;
    void send(const GoogleDriveServiceTicketPtr &ticket, const QUrl &url, Exchange done);
    void fetchPage(const GoogleDriveServiceTicketPtr &ticket, const GoogleDriveQuery &query, QJsonObject gathered,
        QStringList tokens, QueryCompletion completion);
    static platform::ErrorPtr withJSON(const platform::RestResponse &response);

    platform::RestClient m_rest;
    GoogleDriveAuthorizationPtr m_authorizer;
    bool m_fetchNextPages = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
