/*
 * Drives one task from its checks to its end: main() calls the checks and hooks, and onMain()
 * builds the request, sends it and has the answer parsed. Cancelling is cooperative: a failing
 * step only sets flags, and the next CheckIsCancelled() reports the failure through the task and
 * tells its caller to stop. The answer's status is judged during the parse, when the header parser
 * calls finishedHeaderParsing(), which turns to a subscribed handler or else to the default
 * handling. The mutex guards the task and connection pointers, since a cancel may come from
 * another thread.
 */
#include "TaskExecutor.h"

#include "ExecutionService.h"
#include "HttpConnection.h"
#include "OVConstants.h"
#include "Task.h"
#include "UserStorageService.h"
#include "XmlParserHelper.h"

TaskExecutor::TaskExecutor(std::shared_ptr<Task> task)
    : m_task(std::move(task))
    , m_responseMessage(std::make_shared<MSVResponseMessage>())
{ }

TaskExecutor::~TaskExecutor() = default;

std::shared_ptr<Task> TaskExecutor::task() const
{
    // The caller gets its own reference, so the task stays alive for it even if main() drops
    // m_task in the meantime.
    QMutexLocker lock(&m_mutex);
    return m_task;
}

OVUserPtr TaskExecutor::getUserAccount() const
{
    const auto current = task();
    return current ? current->getUserAccount() : nullptr;
}

QString TaskExecutor::getTaskName() const
{
    const auto current = task();
    return current ? current->taskName() : QString();
}

OV_HttpConnectionPtr TaskExecutor::http() const
{
    QMutexLocker lock(&m_mutex);
    return m_http;
}

void TaskExecutor::main()
{
    const auto current = task();
    if (!current)
        return;
    current->checkMandatoryConfig();
    if (CheckIsCancelled())
        return;
    current->checkUserTag();
    if (CheckIsCancelled())
        return;
    current->onStartingTask();
    if (CheckIsCancelled())
        return;
    // A task that answers true has done its own exchange, and the standard request is skipped.
    if (!current->onMain())
        onMain();
    if (CheckIsCancelled())
        return;
    current->onFinishingTask();
    // Only a run that got this far lets go of its task here; a cancelled one has already returned.
    QMutexLocker lock(&m_mutex);
    m_task.reset();
}

void TaskExecutor::onMain()
{
    const auto current = task();
    m_xmlData.clear();
    m_responseMessage = std::make_shared<MSVResponseMessage>();
    m_parsers.clear();

    ExecutionService &service = ExecutionService::sharedExecutionService();
    // Being offline sets no status code of its own. The cancellation is reported by the check in
    // main() after this method returns.
    if (!service.isInternetReachable()) {
        cancelTaskWithError(true);
        return;
    }

    m_httpHeaders = std::make_unique<HttpRequestHeaders>();
    {
        // Created before the lock is taken: the mutex is not recursive, so a factory that asked
        // this executor for its task would otherwise deadlock.
        OV_HttpConnectionPtr connection = HttpConnectionFactory::createNewHttpConnectionWithExecutor(this);
        QMutexLocker lock(&m_mutex);
        m_http = std::move(connection);
    }
    const OV_HttpConnectionPtr connection = http();
    if (!connection) {
        cancelTaskWithError(true);
        return;
    }
    CallHttpConfigDelegates();

    // Either the authentication header or the user tag, never both. An empty header counts as
    // none, so a user-tag user read back from the store still sends its tag.
    const OVUserPtr user = getUserAccount();
    if (user && user->isAuthenticationHeaderSet())
        m_httpHeaders->authentication(user->authenticationHeader());
    else
        m_httpHeaders->userTag(user ? user->userTag() : QString(""));

    // The task's last chance to change the headers, which are handed to the connection right after
    // this.
    current->onBeforeHttpRequest(connection.get(), m_httpHeaders.get());
    if (CheckIsCancelled())
        return;
    connection->addHttpHeadersFromDictionary(m_httpHeaders->headers());

    platform::ErrorPtr error;
    m_xmlData = connection->executeRequest(&error);
    const HttpResponsePtr response = connection->httpResponse();
    // Must be set before the parse, because finishedHeaderParsing() takes the HTTP status from it.
    m_responseMessage->setHttpResponse(response);
    if (error) {
        // The task hears of the transport error first; onCancelingTask() follows from the check
        // below.
        current->onHttpRequestError(error);
        cancelTaskWithError(true);
    } else {
        current->onAfterHttpRequest(response, m_xmlData);
    }
    if (CheckIsCancelled())
        return;

    // An empty body is a failure whatever the HTTP status, as it has no response header to judge.
    if (m_xmlData.isEmpty()) {
        current->onHttpRequestError(std::make_shared<platform::Error>(
            getTaskName(), 0, QVariantMap { { QStringLiteral("description"), NoDataDescription } }));
        cancelTaskWithError(true);
        // Called for its effect, the report to the task; the method ends here either way.
        CheckIsCancelled();
        return;
    }

    auto helper = XmlParserHelper::xmlParserWithData(m_xmlData);
    auto headerParser = std::make_shared<ResponseHeaderXmlParser>();
    headerParser->setDelegate(this);
    // Put in the list ahead of the task's own parsers, so that one pass registers them all with
    // the helper.
    m_parsers.append(headerParser);
    GetAndConfigureParsers(helper.get());
    current->onBeforeDataParsing(helper.get(), headerParser.get());
    if (CheckIsCancelled()) {
        ReleaseParsers(helper.get());
        return;
    }
    const bool parsed = helper->parse();
    if (!parsed) {
        // There is no error object at this point, so a task's hook must accept a null pointer.
        current->onParsingError(nullptr);
        cancelTaskWithError(true);
        if (CheckIsCancelled()) {
            ReleaseParsers(helper.get());
            return;
        }
    }
    // Runs even when the status handling cancelled the run: tasks set their result state here.
    current->onBeforeSavingData(helper.get(), m_responseMessage);
    if (CheckIsCancelled()) {
        ReleaseParsers(helper.get());
        return;
    }
    current->onAfterDataParsing(helper.get(), m_responseMessage);
    ReleaseParsers(helper.get());
    CheckIsCancelled();
}

void TaskExecutor::CallHttpConfigDelegates()
{
    const auto current = task();
    const OV_HttpConnectionPtr connection = http();
    if (!current || !connection)
        return;

    // The query string is asked for only when there is an address. It is appended as it stands, so
    // the task must have encoded its values.
    if (const auto url = current->getUrl()) {
        QString address = *url;
        // A bare host is always reached over HTTPS: the request carries the user's secrets. An
        // address written with its scheme is used as it stands.
        if (!address.startsWith(QLatin1String("http")))
            address.prepend(QStringLiteral("https://"));
        const auto query = current->getQueryString();
        if (query && !query->isEmpty() && !url->isEmpty())
            address += QLatin1Char('?') + *query;
        connection->setHttpRequestURL(QUrl(address));
    }
    if (const auto method = current->getHttpMethod())
        connection->setHttpRequestMethod(*method);
    if (const auto headers = current->getHttpHeaders())
        connection->addHttpHeadersFromDictionary(*headers);
    if (const auto body = current->getHttpBody())
        connection->setHttpRequestPostBody(*body);
    // A path wins over a buffer; with both empty, no file part is set.
    if (const auto content = current->getPrintableContent()) {
        if (!content->filePath().isEmpty())
            connection->setHttpRequestFilePath(content->filePath(), content->fileName());
        else if (!content->fileBuffer().isEmpty())
            connection->setHttpRequestFileData(content->fileBuffer(), content->fileName());
    }
}

void TaskExecutor::GetAndConfigureParsers(XmlParserHelper *helper)
{
    if (const auto current = task())
        m_parsers.append(current->getParsers());
    // The helper gets raw pointers, and m_parsers is what keeps the parsers alive. They therefore
    // have to be taken off the helper before the list is cleared, which is why each way out after
    // this step goes through ReleaseParsers().
    for (const auto &parser : std::as_const(m_parsers))
        helper->addDelegate(parser.get());
}

void TaskExecutor::ReleaseParsers(XmlParserHelper *helper)
{
    for (const auto &parser : std::as_const(m_parsers))
        helper->deleteDelegate(parser.get());
    m_parsers.clear();
}

void TaskExecutor::subscribe(HttpMsvStatusHandler *handler, qint64 httpStatus, qint32 msvStatus)
{
    // A second subscription for the same pair replaces the first. A null handler is allowed and
    // silences the pair.
    m_subscriptions.insert(createConnectionResponseKey(httpStatus, msvStatus), handler);
}

QString TaskExecutor::createConnectionResponseKey(qint64 httpStatus, qint32 msvStatus)
{
    // The key joins the number and the status text: HTTP 403 with a status whose text is "X" gives
    // "403|X".
    return QStringLiteral("%1|%2").arg(httpStatus).arg(OVConstants::MSVResponseStatusString(msvStatus));
}

std::optional<bool> TaskExecutor::finishedHeaderParsing(ResponseHeaderXmlParser *parser)
{
    m_responseMessage->setMsvHeaders(parser->header());
    const qint64 httpStatus = m_responseMessage->httpResponse() ? m_responseMessage->httpResponse()->statusCode() : 0;
    const QString key = createConnectionResponseKey(httpStatus, m_responseMessage->responseStatus());
    const auto subscribed = m_subscriptions.constFind(key);
    if (subscribed != m_subscriptions.cend()) {
        // A null handler, or one that answers nothing, ends in false here and does not fall back
        // to the default handling.
        if (*subscribed) {
            if (const auto answer = (*subscribed)->handleHttpMsvStatus(m_responseMessage))
                return *answer;
        }
        return false;
    }
    return handleHttpMsvStatus(m_responseMessage);
}

bool TaskExecutor::handleHttpMsvStatus(const MSVResponseMessagePtr &message)
{
    const qint64 http = message->httpResponse() ? message->httpResponse()->statusCode() : 0;
    const qint32 status = message->responseStatus();
    // The order of the cases matters. A service reset is let through before the 403 rules, so a
    // 403 with that status does not cancel the run. The specific 403 cases come before the general
    // one, which turns a 403 with any other status into NotAuthorized (108). A 401 without the
    // activation status matches nothing and the run goes on.
    if (http == 401 && status == MSVResponseHeader::UserTagNeedsActivation)
        cancelTask(true, UserTagNeedsActivation);
    else if (status == MSVResponseHeader::ServiceReset)
        ;
    else if (http == 403 && status == MSVResponseHeader::AuthenticationReset)
        cancelTask(true, AuthenticationReset);
    else if (http == 403 && status == MSVResponseHeader::AppIdNotAuthorized)
        cancelTask(true, AppNotAuthorized);
    else if (http == 403)
        cancelTask(true, NotAuthorized);
    else if (http == 301 && status == MSVResponseHeader::RedirectionRequested) {
        // Moved first, so that the listener told by cancelTask() gets the user with its new host.
        moveUser(message->msvHeaders());
        cancelTask(true, UserMoved);
    } else if (http == 503 && status == MSVResponseHeader::NotAvailable)
        cancelTask(true, ServiceNotAvailable);
    return false;
}

void TaskExecutor::moveUser(const MSVResponseHeaderPtr &header)
{
    const OVUserPtr user = getUserAccount();
    if (!user || !header)
        return;
    QString address = header->infoData().trimmed();
    if (address.isEmpty())
        return;
    if (user->accountType() == OVUser::EnterpriseAccount) {
        HttpConnection::checkEnterpriseAddress(address, user);
    } else {
        // A public user's requests carry its tag and credentials: it follows a move only to an
        // encrypted address and otherwise stays where it is (the task still fails as moved).
        const QUrl target(address);
        // QUrl gives the scheme in lower case, so "HTTPS" passes as well; a bare host name has no
        // scheme and is refused.
        if (target.scheme() != QLatin1String("https") || target.host().isEmpty())
            return;
    }
    // Both the object in use and the store are changed. checkUserTag() copies the stored host over
    // the user's own, so a move kept only in memory would be undone by the next checked run.
    user->setHostname(QUrl(address));
    UserStorageService::storeUser(user);
}

void TaskExecutor::cancelTask(bool cancel, qint32 statusCode)
{
    if (OVAuthenticationStatusUpdateDelegate *listener = ExecutionService::sharedExecutionService().delegate())
        listener->authenticationStatusUpdate(getUserAccount(), statusCode);
    if (!cancel)
        return;
    // The code is set before the cancellation, so that onCancelingTask() can already read it.
    if (const auto current = task())
        current->setErrorStatus(statusCode);
    cancelTaskWithError(true);
}

void TaskExecutor::cancelTaskWithError(bool withError)
{
    // The flag must be up before cancel(). In the other order, a run on another thread could see a
    // cancellation without error, mark it as processed and never report the failure.
    if (withError)
        m_cancelWithError.store(true);
    Operation::cancel();
}

void TaskExecutor::cancelTask()
{
    // Cancelled before the connection is stopped, so a request that returns early finds the run
    // already cancelled.
    cancelTaskWithError(true);
    if (const OV_HttpConnectionPtr connection = http())
        connection->cancel();
}

bool TaskExecutor::CheckIsCancelled()
{
    if (!isCancelled())
        return false;
    if (m_cancelWithError.load() && !m_cancelProcessed) {
        // Set before the hook runs, so a check made from inside it cannot report a second time.
        m_cancelProcessed = true;
        if (const auto current = task())
            current->onCancelingTask();
    }
    // A cancellation without error counts as processed too; an error that comes later is no longer
    // reported.
    m_cancelProcessed = true;
    m_xmlData.clear();
    return true;
}
