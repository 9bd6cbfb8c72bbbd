/*
 * Sends authorised GET requests to the Drive API, gathers paged answers and saves downloads.
 * Queries and file fetches both go through send, which picks the token, refreshes it when needed
 * and repeats the request at most once per ticket. The ticket is shared by the caller and the
 * callbacks and carries the running request, the cancel flag and the retry flag. Callbacks check
 * the service's life and the ticket before they touch anything, so a cancelled call ends without
 * its completion.
 */
#include "GoogleDriveService.h"

#include "platform/UserDefaults.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QSaveFile>

GoogleDriveQuery GoogleDriveQuery::queryForFilesList(const QString &searchText)
{
    GoogleDriveQuery query;
    query.path = QStringLiteral("files");
    // QUrlQuery leaves a plus sign as it is, which many servers read as a space; encoded first, it
    // goes out as %2B.
    query.parameters.addQueryItem(QStringLiteral("q"), QString::fromLatin1(QUrl::toPercentEncoding(searchText)));
    return query;
}

GoogleDriveQuery GoogleDriveQuery::queryForChangesList(qint64 startChangeId)
{
    GoogleDriveQuery query;
    query.path = QStringLiteral("changes");
    query.parameters.addQueryItem(QStringLiteral("startChangeId"), QString::number(startChangeId));
    query.parameters.addQueryItem(QStringLiteral("includeDeleted"), QStringLiteral("false"));
    query.parameters.addQueryItem(QStringLiteral("includeSubscribed"), QStringLiteral("false"));
    return query;
}

GoogleDriveQuery GoogleDriveQuery::queryForAbout()
{
    GoogleDriveQuery query;
    query.path = QStringLiteral("about");
    return query;
}

GoogleDriveService::GoogleDriveService()
{
    // Read once: a base address changed in the defaults later reaches only services made after
    // that.
    m_rest.setBaseURL(QUrl(platform::UserDefaults::standard().stringForKey(APIBaseURLKey)));
}

GoogleDriveService::~GoogleDriveService()
{
    *m_alive = false;
}

void GoogleDriveService::setAuthorizer(const GoogleDriveAuthorizationPtr &authorizer)
{
    m_authorizer = authorizer;
    m_rest.setAccessToken(authorizer ? authorizer->flow().accessToken() : QString());
}

// Adds the reply's JSON object to the error's user info, keeping domain and code so that callers
// can still match on them. An error without such a reply passes unchanged, which preserves the
// JSON entry send makes for a refused refresh.
platform::ErrorPtr GoogleDriveService::withJSON(const platform::RestResponse &response)
{
    if (!response.error || !response.json.isObject())
        return response.error;
    QVariantMap info = response.error->userInfo();
    info.insert(JSONKey, response.json.object().toVariantMap());
    return std::make_shared<platform::Error>(response.error->domain(), response.error->code(), info);
}

void GoogleDriveService::send(const GoogleDriveServiceTicketPtr &ticket, const QUrl &url, Exchange done)
{
    // Only the service holds a strong reference, and m_alive is its last member, so it is
    // destroyed before m_rest: a callback run during the teardown already finds it expired.
    const std::weak_ptr<bool> alive = m_alive;
    const auto refreshThenSend = [this, alive, ticket, url, done] {
        // Both callers have checked that m_authorizer is set. The copy keeps its flow alive until
        // the refresh answers, even if setAuthorizer replaces it meanwhile.
        const GoogleDriveAuthorizationPtr authorizer = m_authorizer;
        authorizer->flow().refreshTokens([this, alive, ticket, url, done, authorizer](const platform::ErrorPtr &error) {
            // The ticket holds no request during a refresh, so cancel has nothing to stop and this
            // check is what keeps the call quiet.
            if (alive.expired() || ticket->isCancelled())
                return;
            if (error) {
                platform::RestResponse failed;
                failed.url = url;
                QVariantMap info = error->userInfo();
                // A refused refresh is the service's "invalid_grant"; a failed connection stays itself.
                if (info.value(platform::RestClient::ErrorKey).toString() == QLatin1String("invalid_grant"))
                    info.insert(JSONKey, QVariantMap { { QStringLiteral("error"), QStringLiteral("invalid_grant") } });
                failed.error = std::make_shared<platform::Error>(error->domain(), error->code(), info);
                done(failed);
                return;
            }
            send(ticket, url, done);
        });
    };
    // With only a refresh token, as after loading from the keychain, the refresh comes first
    // instead of waiting for a 401. The flag belongs to the ticket and so spans all pages of a
    // query; it also ends the recursion if the refresh brings no access token.
    if (m_authorizer && m_authorizer->flow().accessToken().isEmpty() && !m_authorizer->flow().refreshToken().isEmpty()
        && !ticket->m_sentAgain) {
        ticket->m_sentAgain = true;
        refreshThenSend();
        return;
    }
    QList<QPair<QByteArray, QByteArray>> headers;
    // A port left out counts as -1, so an address with :443 differs from a base without a port. It
    // is then treated as another host's and, over https, gets the token through the header below.
    const bool sameOrigin = url.scheme() == m_rest.baseURL().scheme()
        && url.host().compare(m_rest.baseURL().host(), Qt::CaseInsensitive) == 0
        && url.port(-1) == m_rest.baseURL().port(-1);
    const QString token = m_authorizer ? m_authorizer->flow().accessToken() : QString();
    // Set before each request, since a refresh changes the flow's token but not the copy held
    // here.
    m_rest.setAccessToken(token);
    // Download and export addresses of other hosts get the token over TLS only.
    if (!sameOrigin && !token.isEmpty() && url.scheme() == QLatin1String("https"))
        headers.append({ "Authorization", "Bearer " + token.toUtf8() });
    ticket->m_request = m_rest.send("GET", url, headers, {}, sameOrigin,
        [this, alive, ticket, done, refreshThenSend](const platform::RestResponse &response) {
            if (alive.expired() || ticket->isCancelled())
                return;
            // Must come before done: fetchPage may send the next page from there on the same
            // ticket, and a later reset would drop that new request.
            ticket->m_request.reset();
            const bool refused = response.error && response.error->domain() == platform::RestClient::ErrorDomain
                && response.error->code() == 401;
            if (refused && !ticket->m_sentAgain && m_authorizer && !m_authorizer->flow().refreshToken().isEmpty()) {
                ticket->m_sentAgain = true;
                refreshThenSend();
                return;
            }
            done(response);
        });
}

GoogleDriveServiceTicketPtr GoogleDriveService::executeQuery(const GoogleDriveQuery &query, QueryCompletion completion)
{
    auto ticket = std::make_shared<GoogleDriveServiceTicket>();
    fetchPage(ticket, query, {}, {}, std::move(completion));
    return ticket;
}

// Fetches one page and calls itself for the next, passing on the items and tokens so far. If page
// one gives two items and token t1, page two is asked for with t1; if that gives one item and no
// token, the completion gets three items.
void GoogleDriveService::fetchPage(const GoogleDriveServiceTicketPtr &ticket, const GoogleDriveQuery &query,
    QJsonObject gathered, QStringList tokens, QueryCompletion completion)
{
    GoogleDriveQuery page = query;
    if (!tokens.isEmpty())
        page.parameters.addQueryItem(
            QStringLiteral("pageToken"), QString::fromLatin1(QUrl::toPercentEncoding(tokens.last())));
    send(ticket, m_rest.urlForPath(page.path, page.parameters),
        [this, ticket, query, gathered, tokens, completion](const platform::RestResponse &response) mutable {
            // A failure on a later page fails the whole query, and the items gathered before it
            // are not delivered.
            if (response.error) {
                if (completion)
                    completion({}, withJSON(response));
                return;
            }
            ++ticket->m_pages;
            QJsonObject answer = response.json.object();
            QJsonArray items = gathered.value(QStringLiteral("items")).toArray();
            for (const QJsonValue &item : answer.value(QStringLiteral("items")).toArray())
                items.append(item);
            // An answer without items, such as the user's record, gets an empty array here.
            answer.insert(QStringLiteral("items"), items);
            const QString next = answer.value(QStringLiteral("nextPageToken")).toString();
            // Read at each answer, so changing the setting also affects a query already running.
            if (!m_fetchNextPages || next.isEmpty()) {
                answer.remove(QStringLiteral("nextPageToken"));
                if (completion)
                    completion(answer, nullptr);
                return;
            }
            // A token given before would ask for the same pages for ever.
            if (tokens.contains(next)) {
                // All earlier tokens are compared, so a longer loop such as t1, t2, t1 ends here
                // too.
                if (completion)
                    completion({},
                        platform::makeError(ErrorDomain, RepeatedPageToken,
                            QStringLiteral("The service answered a page it had answered before.")));
                return;
            }
            tokens.append(next);
            fetchPage(ticket, query, answer, tokens, completion);
        });
}

GoogleDriveServiceTicketPtr GoogleDriveService::fetchFile(
    const QUrl &url, const QString &downloadPath, FetchCompletion completion)
{
    auto ticket = std::make_shared<GoogleDriveServiceTicket>();
    send(ticket, url, [downloadPath, completion](const platform::RestResponse &response) {
        if (response.error) {
            if (completion)
                completion(withJSON(response));
            return;
        }
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // step leaves an earlier file at the path as it was.
        QSaveFile out(downloadPath);
        // The order matters: the folder must exist before the file opens, and commit runs only
        // after the full body was written.
        if (downloadPath.isEmpty() || !QDir().mkpath(QFileInfo(downloadPath).absolutePath())
            || !out.open(QIODevice::WriteOnly) || out.write(response.body) != response.body.size() || !out.commit()) {
            QVariantMap info;
            info.insert(platform::Error::LocalizedDescriptionKey, QStringLiteral("The download cannot be written."));
            info.insert(platform::Error::FilePathKey, downloadPath);
            if (completion)
                completion(std::make_shared<platform::Error>(platform::Error::CocoaDomain, 512, info));
            return;
        }
        if (completion)
            completion(nullptr);
    });
    return ticket;
}
