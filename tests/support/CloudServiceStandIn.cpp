/*
 * Plays a cloud print service in memory for tests: a two-step OAuth token exchange, then print
 * jobs, previews and render jobs kept as numbered records. The two token paths have handlers of
 * their own; other requests reach a fallback that picks a handler by path prefix. An access token
 * has to come out of the exchange before print, preview and render calls accept a request. These
 * handlers check headers and body first and then take the one mutex that guards the shared
 * records. Tests script failures, lost answers and job states beforehand, and read back copies of
 * what was recorded.
 */
#include "CloudServiceStandIn.h"

#include "TestSupport.h"

#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>
#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>
#include <QtCore/QXmlStreamReader>

namespace testsupport {

namespace {

// The result is twice as long as the count asked for, since a byte becomes two hex digits: 4 bytes
// give 8 characters.
QString standInRandomHex(int bytes)
{
    QByteArray raw(bytes, '\0');
    for (char &byte : raw)
        byte = static_cast<char>(QRandomGenerator::global()->bounded(256));
    return QString::fromLatin1(raw.toHex());
}

// Letters, digits, "-", ".", "_" and "~" stay as they are and the rest becomes %XX, so "/", "+"
// and "=" turn into %2F, %2B and %3D.
QString standInEscape(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// Tokens and secrets carry "/", "+" and "=", as base64 ones do: the client must send them back
// byte for byte.
QString standInTokenText(const QString &prefix, quint64 serial)
{
    // With prefix "rt" and serial 1 this gives "rt1/", eight hex digits, "+", six hex digits and
    // "=". The serial keeps tokens distinct even if the random parts were to repeat.
    return QStringLiteral("%1%2/%3+%4=").arg(prefix).arg(serial).arg(standInRandomHex(4), standInRandomHex(3));
}

// Twelve hex digits, "/+", four hex digits and "==". Escaping changes four of these characters, so
// a client that escapes a secret too seldom or too often produces a wrong signature.
QString standInSecretText()
{
    return standInRandomHex(6) + QStringLiteral("/+") + standInRandomHex(2) + QStringLiteral("==");
}

// Finds the first element of that name by pattern, not by parsing: the opening tag must carry no
// attributes, and entities in the text are returned undecoded. A missing element and an empty one
// both give an empty string, so callers can test for isEmpty() alone.
QString standInElementText(const QByteArray &body, const QString &name)
{
    const QRegularExpression pattern(QStringLiteral("<%1>([^<]*)</%1>").arg(QRegularExpression::escape(name)));
    const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(body));
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

// Splits the header into pairs and reports through "valid" whether the whole text was made of
// them. Values stay as written, without percent-decoding, so later comparisons of tokens and
// signatures are against the literal header text. The scheme "OAuth " is matched with its case and
// its one space.
CloudServiceStandIn::Authorization CloudServiceStandIn::parseAuthorization(const QByteArray &header)
{
    Authorization result;
    if (!header.startsWith("OAuth "))
        return result;
    const QString text = QString::fromUtf8(header.mid(6));
    // \G ties each match to the position it starts from, so nothing between pairs can be skipped.
    // In realm="x",oauth_nonce="1" the first pair matches by ^ at 0 and the second by its comma; a
    // space after the comma, or a comma at the end, stops the match and leaves the header invalid.
    static const QRegularExpression pair(QStringLiteral("\\G(?:^|,)([A-Za-z_]+)=\"([^\"]*)\""));
    qsizetype position = 0;
    while (position < text.size()) {
        const QRegularExpressionMatch match = pair.match(text, position);
        if (!match.hasMatch())
            return result; // text outside of name="value" pairs
        const QString name = match.captured(1);
        const QString value = match.captured(2);
        // The realm is kept apart from the protocol parameters, so it takes no part in the count
        // that reveals repeated names.
        if (name == QLatin1String("realm"))
            result.realm = match.captured(2);
        else {
            // The list keeps duplicates while the map holds one value per name. Callers compare
            // the two sizes to detect a repeated parameter: oauth_nonce sent twice gives two names
            // but one map entry.
            result.names.append(name);
            result.parameters.insert(name, value);
        }
        position = match.capturedEnd(0);
    }
    result.valid = true;
    return result;
}

// Gives the signature in the form it has inside the header. For the secrets "a/b" and "" the inner
// text is "a%2Fb&" and the result "a%252Fb%26"; the "&" stays even when there is no token secret
// yet, as in the request-token exchange.
QString CloudServiceStandIn::plainTextSignature(const QString &tokenSecret) const
{
    // Each secret escaped, joined with "&", and the whole escaped once more.
    return standInEscape(standInEscape(m_consumerSecret) + QLatin1Char('&') + standInEscape(tokenSecret));
}

CloudServiceStandIn::CloudServiceStandIn(QString consumerKey, QString consumerSecret)
    : m_consumerKey(std::move(consumerKey))
    , m_consumerSecret(std::move(consumerSecret))
{
    // The handlers capture this, so the object must stay at its address for as long as the server
    // can call them.
    m_server.route(RequestTokenPath, [this](const HttpRequest &request) { return answerRequestToken(request); });
    m_server.route(AccessTokenPath, [this](const HttpRequest &request) { return answerAccessToken(request); });
    m_server.setFallback([this](const HttpRequest &request) { return answerService(request); });
    loadPrinterFixtures();
}

// Settings that point a client at this server. The two token URLs are given as paths alone, while
// the service URL and the realm are the full base URL.
QVariantMap CloudServiceStandIn::defaults() const
{
    QVariantMap oauth;
    oauth.insert(QStringLiteral("requestTokenURL"), QString::fromLatin1(RequestTokenPath));
    oauth.insert(QStringLiteral("accessTokenURL"), QString::fromLatin1(AccessTokenPath));
    oauth.insert(QStringLiteral("realm"), baseURL().toString());
    oauth.insert(QStringLiteral("signatureMethod"), QStringLiteral("PLAINTEXT"));
    return { { QStringLiteral("CloudPrintServiceURL"), baseURL().toString() }, { QStringLiteral("OAuth"), oauth },
        { QStringLiteral("OAuthConsumerKey"), m_consumerKey },
        { QStringLiteral("OAuthConsumerSecret"), m_consumerSecret } };
}

// Calls add up: two calls for a path lose two answers. The count is used up in answerService()
// after the request was carried out, so the record is changed although the client hears nothing.
// The two token paths do not go through there, and the path must match the request's exactly,
// trailing slash included.
void CloudServiceStandIn::dropAnswerNext(const QByteArray &path)
{
    QMutexLocker lock(&m_mutex);
    ++m_droppedAnswers[path];
}

// Failures for one path wait in a queue and are used up one per request, in the order they were
// added. The path is compared exactly, without the query.
void CloudServiceStandIn::failNext(const QByteArray &path, const Failure &failure)
{
    QMutexLocker lock(&m_mutex);
    m_failures[path].append(failure);
}

// The observer is called from answerRequestToken() on the thread that runs the handler, so
// whatever it touches must allow for that. A new observer replaces the old one, and an empty
// function turns the notice off.
void CloudServiceStandIn::setMailObserver(std::function<void(const MailedCode &)> observer)
{
    QMutexLocker lock(&m_mutex);
    m_mailObserver = std::move(observer);
}

QList<CloudServiceStandIn::MailedCode> CloudServiceStandIn::mailedCodes() const
{
    QMutexLocker lock(&m_mutex);
    return m_mailed;
}

// Searches from the newest mail backwards, because an address that asked more than once has
// several codes and a test wants the latest. The address must match exactly, case included; with
// no mail for it the result is empty.
QString CloudServiceStandIn::lastCodeFor(const QString &emailAddress) const
{
    QMutexLocker lock(&m_mutex);
    for (qsizetype i = m_mailed.size() - 1; i >= 0; --i) {
        if (m_mailed.at(i).emailAddress == emailAddress)
            return m_mailed.at(i).code;
    }
    return {};
}

// Tokens in the order they were issued. The list is separate from the map used for checking, so it
// still names tokens that forgetAccessTokens() has made unusable.
QStringList CloudServiceStandIn::issuedAccessTokens() const
{
    QMutexLocker lock(&m_mutex);
    return m_accessTokenOrder;
}

// Why a request was last turned down, in words meant for a failing test. A token exchange that
// succeeds clears it, as does a print, preview or render call that passes its header and body
// checks; such a call may then set it again. Scripted failures leave it as it was.
QString CloudServiceStandIn::lastRefusal() const
{
    QMutexLocker lock(&m_mutex);
    return m_lastRefusal;
}

// Called first by the handlers, before a request is checked or recorded. A request answered here
// leaves its nonce unregistered and creates no job, as if the service had failed before looking at
// it.
std::optional<HttpResponse> CloudServiceStandIn::scriptedFailure(const QByteArray &path)
{
    Failure failure;
    {
        // The lock ends with this block, ahead of the delay below: a slow scripted answer must not
        // keep other requests, or the test reading its records, waiting for the mutex.
        QMutexLocker lock(&m_mutex);
        QList<Failure> &queue = m_failures[path];
        if (queue.isEmpty())
            return std::nullopt;
        failure = queue.takeFirst();
    }
    if (failure.delayMs > 0)
        QThread::msleep(static_cast<unsigned long>(failure.delayMs));
    return LocalHttpServer::text(failure.status, failure.body);
}

// Takes the mutex itself, so a caller must not be holding it. Code that already holds it either
// unlocks first or sets m_lastRefusal directly and builds the answer by hand.
HttpResponse CloudServiceStandIn::refuse(int status, const QByteArray &body, const QString &reason)
{
    QMutexLocker lock(&m_mutex);
    m_lastRefusal = reason;
    return LocalHttpServer::text(status, body);
}

// Checks shared by both token exchanges. The first mismatch decides the reason, and success is
// read from the reason still being empty, so the caller must pass in an empty string. Signature,
// token and verifier are left to the caller because they differ between the two exchanges.
bool CloudServiceStandIn::checkCommon(const HttpRequest &request, const Authorization &authorization, QString *reason)
{
    if (request.method != "POST")
        *reason = QStringLiteral("method is not POST");
    else if (request.header("Content-Type") != "text/xml")
        *reason = QStringLiteral("Content-Type is not text/xml");
    else if (request.header("User-Agent") != "Toolwright")
        *reason = QStringLiteral("User-Agent is not Toolwright");
    else if (!authorization.valid)
        *reason = QStringLiteral("Authorization is not an OAuth header");
    else if (authorization.names.size() != authorization.parameters.size())
        *reason = QStringLiteral("a parameter is repeated");
    else if (authorization.parameters.value(QStringLiteral("oauth_consumer_key")) != m_consumerKey)
        *reason = QStringLiteral("unknown consumer");
    else if (authorization.parameters.value(QStringLiteral("oauth_signature_method")) != QLatin1String("PLAINTEXT"))
        *reason = QStringLiteral("signature method is not PLAINTEXT");
    else if (authorization.parameters.value(QStringLiteral("oauth_version")) != QLatin1String("1.0"))
        *reason = QStringLiteral("version is not 1.0");
    else if (authorization.parameters.value(QStringLiteral("oauth_nonce")).isEmpty())
        *reason = QStringLiteral("no nonce");
    else {
        // Every exchange builds its header afresh: a nonce seen before is a request sent again.
        QMutexLocker lock(&m_mutex);
        // Reached when the other checks have passed, so a request refused for its headers does not
        // use up its nonce. One refused later, for its signature or body, does. Both exchanges
        // share the set, and a nonce from the first cannot serve in the second.
        const QString nonce = authorization.parameters.value(QStringLiteral("oauth_nonce"));
        if (m_exchangeNonces.contains(nonce))
            *reason = QStringLiteral("the nonce was used before: the request was sent again");
        else
            m_exchangeNonces.insert(nonce);
    }
    return reason->isEmpty();
}

// First step of the exchange: checks the request, issues a request token with its secret, and
// "mails" a verification code. The code goes to the recorded mail and the observer and is absent
// from the answer, so the client has to get it from the user's side.
HttpResponse CloudServiceStandIn::answerRequestToken(const HttpRequest &request)
{
    if (auto failure = scriptedFailure(RequestTokenPath))
        return *failure;
    const Authorization authorization = parseAuthorization(request.header("Authorization"));
    QString reason;
    if (!checkCommon(request, authorization, &reason))
        return refuse(400, "Bad request", reason);
    // No token exists at this point, so a client that still sends one from an earlier attempt is
    // refused.
    if (authorization.parameters.contains(QStringLiteral("oauth_token"))
        || authorization.parameters.contains(QStringLiteral("oauth_verifier")))
        return refuse(400, "Bad request", QStringLiteral("token or verifier in the request-token exchange"));
    // There is no token secret yet; the signature is made with the consumer secret and an empty
    // second part.
    if (authorization.parameters.value(QStringLiteral("oauth_signature")) != plainTextSignature(QString()))
        return refuse(401, "Invalid signature", QStringLiteral("wrong signature"));
    if (auto refused = checkXMLBody(request, "Tokens"))
        return *refused;
    // The body was already checked for the ns1 prefix, which is why the names can be searched for
    // with the prefix written out.
    const QString emailAddress = standInElementText(request.body, QStringLiteral("ns1:EmailAddress"));
    const QString linkTemplate = standInElementText(request.body, QStringLiteral("ns1:LinkTemplate"));
    if (emailAddress.isEmpty() || !linkTemplate.contains(QLatin1String("#VerificationCode#")))
        return refuse(400, "Bad request", QStringLiteral("body without address or link template"));

    // Declared outside the locked block because the observer call and the answer need them after
    // the mutex is released.
    MailedCode mailed;
    QString token;
    IssuedToken issued;
    std::function<void(const MailedCode &)> observer;
    {
        QMutexLocker lock(&m_mutex);
        token = standInTokenText(QStringLiteral("rt"), ++m_serial);
        // The code lies between 100000 and 999999, since bounded(900000) gives 0 to 899999; it has
        // six digits and no leading zero to lose.
        issued = { standInSecretText(), emailAddress,
            QString::number(100000 + QRandomGenerator::global()->bounded(900000)) };
        m_requestTokens.insert(token, issued);
        mailed = { emailAddress, issued.code,
            QString(linkTemplate).replace(QLatin1String("#VerificationCode#"), issued.code) };
        m_mailed.append(mailed);
        m_lastRefusal.clear();
        // Copied under the lock and called after it. An observer may then call lastCodeFor() or
        // another locking method without waiting for a mutex its own thread holds.
        observer = m_mailObserver;
    }
    if (observer)
        observer(mailed);
    // Both values are escaped because a bare "+" or "=" could be misread in a form-encoded body.
    // They go into one arg() call on purpose: an escaped value contains text such as "%2F", and a
    // second, chained arg() would take its "%2" for a place marker.
    return LocalHttpServer::text(200,
        QStringLiteral("oauth_token=%1&oauth_token_secret=%2")
            .arg(standInEscape(token), standInEscape(issued.secret))
            .toUtf8());
}

// Second step: trades a request token and the mailed code for an access token. A wrong signature
// or code leaves the request token in place, so the client can try again with a fresh nonce.
HttpResponse CloudServiceStandIn::answerAccessToken(const HttpRequest &request)
{
    if (auto failure = scriptedFailure(AccessTokenPath))
        return *failure;
    const Authorization authorization = parseAuthorization(request.header("Authorization"));
    QString reason;
    if (!checkCommon(request, authorization, &reason))
        return refuse(400, "Bad request", reason);
    const QString token = authorization.parameters.value(QStringLiteral("oauth_token"));
    IssuedToken issued;
    {
        QMutexLocker lock(&m_mutex);
        const auto found = m_requestTokens.constFind(token);
        if (found == m_requestTokens.constEnd()) {
            // refuse() locks the same mutex, so it has to be released before the call.
            lock.unlock();
            return refuse(401, "Invalid token", QStringLiteral("unknown request token"));
        }
        // A copy, because the map entry must not be used once the lock is gone.
        issued = *found;
    }
    // Unlike the first step, the signature now includes the secret handed out with the request
    // token, which proves that the client decoded and kept it.
    if (authorization.parameters.value(QStringLiteral("oauth_signature")) != plainTextSignature(issued.secret))
        return refuse(401, "Invalid signature", QStringLiteral("wrong signature"));
    if (!authorization.parameters.contains(QStringLiteral("oauth_verifier"))
        || authorization.parameters.value(QStringLiteral("oauth_verifier")) != issued.code)
        return refuse(400, "Invalid verifier", QStringLiteral("wrong verification code"));

    QString accessToken;
    // The access token gets a new secret of its own and keeps the address; the code is left empty
    // as it has done its work.
    IssuedToken access { standInSecretText(), issued.emailAddress, QString() };
    {
        QMutexLocker lock(&m_mutex);
        // A request token is good for one success: sent again after this, it is refused as
        // unknown.
        m_requestTokens.remove(token);
        // The serial is shared with request tokens, so the numbers of access tokens need not be
        // consecutive: after "rt1" the first access token starts with "at2".
        accessToken = standInTokenText(QStringLiteral("at"), ++m_serial);
        m_accessTokens.insert(accessToken, access);
        m_accessTokenOrder.append(accessToken);
        m_lastRefusal.clear();
    }
    // The secret comes before the token here, the other way round from the request-token answer,
    // so a client has to read the fields by name and not by position.
    return LocalHttpServer::text(200,
        QStringLiteral("oauth_token_secret=%1&oauth_token=%2")
            .arg(standInEscape(access.secret), standInEscape(accessToken))
            .toUtf8());
}

// Print side ------------------------------------------------------------------------------------

namespace {

// Written into the documents sent and compared with the documents received, so both directions
// change together.
const QByteArray standInNamespace = "http://www.orvio.example/schemas/imaging/con/cloud/onramp/2009/12/20";
// Serves twice: as the ns1:version attribute in answers and as the value demanded of the client's
// API version header. The refusal text in checkServiceRequest() spells the number out and has to
// follow a change here.
const QByteArray standInVersion = "1.04";

// "PrintJob" becomes "application/com.nq.orvio.common.PrintJob+xml". The same text is expected in
// Accept and, when a job is created, in Content-Type.
QByteArray standInMediaType(const QByteArray &type)
{
    return "application/com.nq.orvio.common." + type + "+xml";
}

// Replaces "<", ">", "&" and the double quote, which is enough for element text and for
// double-quoted attributes.
QByteArray standInXMLEscape(const QString &text)
{
    return text.toHtmlEscaped().toUtf8();
}

// Wraps finished content in a root element and declares the ns1 prefix there. The fragments from
// standInElement() and standInLink() use the prefix without declaring it, so they are valid XML
// only inside such a document.
QByteArray standInDocument(const QByteArray &root, const QByteArray &content, bool withVersion = true)
{
    QByteArray xml
        = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ns1:" + root + " xmlns:ns1=\"" + standInNamespace + "\"";
    if (withVersion)
        xml += " ns1:version=\"" + standInVersion + "\"";
    return xml + ">" + content + "</ns1:" + root + ">";
}

// The text goes in as given, which lets callers nest markup. Text that came from outside must pass
// through standInXMLEscape() first.
QByteArray standInElement(const QByteArray &name, const QByteArray &text)
{
    return "<ns1:" + name + ">" + text + "</ns1:" + name + ">";
}

QByteArray standInLink(const QByteArray &href)
{
    return "<ns1:Link ns1:version=\"" + standInVersion + "\">" + standInElement("href", href) + "</ns1:Link>";
}

HttpResponse standInXML(int status, const QByteArray &xml)
{
    HttpResponse response = LocalHttpServer::text(status, xml, "application/xml; charset=utf-8");
    return response;
}

HttpResponse standInEmpty(int status = 200)
{
    HttpResponse response;
    response.status = status;
    return response;
}

} // namespace

// Returns the reason a body is turned down, or an empty string when it is accepted. It judges the
// form alone: which elements appear below the root, and in what order, is not its concern.
QString CloudServiceStandIn::xmlBodyRefusal(const QByteArray &body, const QByteArray &root)
{
    // Every body is a document of its own: the declaration, then the root element named for the
    // resource with the "ns1" prefix, declaring that prefix for the service's namespace; every
    // element and attribute below it with the same prefix.
    const QString expected = QStringLiteral("ns1:") + QString::fromLatin1(root);
    QString reason;
    // A comparison of bytes: single quotes, other spacing or "utf-8" in lower case would be
    // equally good XML but are refused.
    if (!body.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"))
        reason = QStringLiteral("the body does not start with the XML declaration");
    QXmlStreamReader reader(body);
    bool first = true;
    while (reason.isEmpty() && !reader.atEnd()) {
        reader.readNext();
        // Asked right after reading, because an error also makes atEnd() true; left to the loop
        // condition, a truncated body would end the loop and pass as complete.
        if (reader.hasError()) {
            reason = QStringLiteral("the body is not well-formed XML: ") + reader.errorString();
            break;
        }
        if (!reader.isStartElement())
            continue;
        if (first) {
            first = false;
            if (reader.qualifiedName() != expected) {
                reason = QStringLiteral("the root element is <%1>, not <%2>").arg(reader.qualifiedName(), expected);
                break;
            }
            // The reader lists the declarations made on the current element, so the prefix has to
            // be declared on the root itself. Another declaration beside it does no harm.
            bool declared = false;
            for (const QXmlStreamNamespaceDeclaration &declaration : reader.namespaceDeclarations())
                declared = declared
                    || (declaration.prefix() == QLatin1String("ns1")
                        && declaration.namespaceUri() == QLatin1String(standInNamespace));
            if (!declared) {
                reason = QStringLiteral("the root element does not declare xmlns:ns1 for the service's namespace");
                break;
            }
        }
        // Both prefix and namespace are compared, for the root as well as the elements below it.
        // That also catches an inner element that binds ns1 to something else.
        if (reader.prefix() != QLatin1String("ns1") || reader.namespaceUri() != QLatin1String(standInNamespace)) {
            reason = QStringLiteral("the element <%1> is not in the ns1 namespace").arg(reader.qualifiedName());
            break;
        }
        // Namespace declarations are not among the attributes the reader reports, so xmlns:ns1 is
        // not tested here. The break leaves this loop alone; the outer one ends because the reason
        // is then set.
        for (const QXmlStreamAttribute &attribute : reader.attributes()) {
            if (attribute.prefix() != QLatin1String("ns1")) {
                reason = QStringLiteral("the attribute %1 is not in the ns1 namespace")
                             .arg(attribute.qualifiedName().toString());
                break;
            }
        }
    }
    if (reason.isEmpty() && first)
        reason = QStringLiteral("the body has no root element");
    return reason;
}

// An empty optional means the body is accepted, so callers can write "if (auto refused = ...)
// return *refused". The mutex must be free, as refuse() takes it.
std::optional<HttpResponse> CloudServiceStandIn::checkXMLBody(const HttpRequest &request, const QByteArray &root)
{
    const QString reason = xmlBodyRefusal(request.body, root);
    if (reason.isEmpty())
        return std::nullopt;
    return refuse(400, "Bad request", reason);
}

// The states a print job passes through, one for each status request. The sequence is shared by
// the jobs, while each job has its own position in it. Setting a new sequence does not move those
// positions; a position past the end of a shorter one counts as its last state.
void CloudServiceStandIn::setPrintJobStates(const QStringList &states)
{
    QMutexLocker lock(&m_mutex);
    m_printJobStates = states;
}

void CloudServiceStandIn::setPreviewStates(const QStringList &states)
{
    QMutexLocker lock(&m_mutex);
    m_previewStates = states;
}

void CloudServiceStandIn::setRenderJobStates(const QStringList &states)
{
    QMutexLocker lock(&m_mutex);
    m_renderJobStates = states;
}

QList<CloudServiceStandIn::RenderJobRecord> CloudServiceStandIn::renderJobs() const
{
    QMutexLocker lock(&m_mutex);
    return m_renderJobs;
}

// At least 1, because the page count is found by dividing by this number. It applies when a list
// request names no usable page size.
void CloudServiceStandIn::setJobsPerPage(int count)
{
    QMutexLocker lock(&m_mutex);
    m_jobsPerPage = qMax(1, count);
}

// Affects the tokens as a whole, not a single one, and can be taken back. A well-signed request
// then gets 401 with "Expired token" in place of "Invalid token", so a test can tell how the
// client treats the two cases.
void CloudServiceStandIn::setTokensExpired(bool expired)
{
    QMutexLocker lock(&m_mutex);
    m_tokensExpired = expired;
}

// Requests with a token issued earlier are refused as unknown from now on, and a new exchange is
// needed. The order list stays, so a test can still compare old and new tokens.
void CloudServiceStandIn::forgetAccessTokens()
{
    QMutexLocker lock(&m_mutex);
    m_accessTokens.clear();
}

QList<CloudServiceStandIn::PrintJobRecord> CloudServiceStandIn::printJobs() const
{
    QMutexLocker lock(&m_mutex);
    return m_printJobs;
}

// Built once on first use and then shared, so previews and rendered output are the same bytes and
// a test can compare them directly.
QByteArray CloudServiceStandIn::previewPDF()
{
    // One A4 page whose upper half is green, so that a preview shown can be told from an empty
    // page; the cross-reference offsets are those of this very text.
    static const QByteArray pdf = [] {
        // Sets a green fill and paints a rectangle from (40, 440), 515 wide and 362 high. It ends
        // at x 555 and y 802, which leaves 40 points free at the left, right and top of the 595 by
        // 842 page, with the middle at 421.
        const QByteArray drawing = "0 0.6 0.25 rg 40 440 515 362 re f";
        // The order matters: references such as "2 0 R" name objects by their place in this list,
        // counted from 1. Catalog, page tree, page and content stream are therefore 1 to 4.
        QList<QByteArray> objects { "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R >>",
            "<< /Length " + QByteArray::number(drawing.size()) + " >>\nstream\n" + drawing + "\nendstream" };
        return testsupport::pdfWithObjects(objects);
    }();
    return pdf;
}

// Gives the state at the position and moves on by one, stopping at the last state. With Pending,
// Processing, Completed the answers are just these three, and then Completed for as long as the
// client asks. An empty sequence gives an empty state. The caller must hold the mutex, since
// sequence and position are shared data.
QString CloudServiceStandIn::nextState(QStringList &sequence, int &position) const
{
    if (sequence.isEmpty())
        return {};
    const QString state = sequence.at(qMin<qsizetype>(position, sequence.size() - 1));
    if (position < sequence.size() - 1)
        ++position;
    return state;
}

// Checks shared by the service calls, to be made before the caller locks the mutex. An empty media
// type means that Accept has to begin with application/xml and nothing more. The nonce has to be
// present but is not compared with earlier ones, unlike in the token exchanges.
std::optional<HttpResponse> CloudServiceStandIn::checkServiceRequest(
    const HttpRequest &request, const QByteArray &mediaType)
{
    const QByteArray accept = request.header("Accept");
    if (!accept.startsWith("application/xml"))
        return refuse(406, "Not acceptable", QStringLiteral("Accept does not start with application/xml"));
    // Two spellings are accepted, with and without one space after the comma; another order or
    // extra types are refused.
    if (!mediaType.isEmpty() && accept != "application/xml," + mediaType && accept != "application/xml, " + mediaType)
        return refuse(406, "Not acceptable", QStringLiteral("Accept does not name ") + QString::fromLatin1(mediaType));
    if (request.header("User-Agent") != "Toolwright")
        return refuse(400, "Bad request", QStringLiteral("User-Agent is not Toolwright"));
    if (request.header("X-Orvio-Client-API-Version") != standInVersion)
        return refuse(400, "Bad request", QStringLiteral("client API version is not 1.04"));
    const Authorization authorization = parseAuthorization(request.header("Authorization"));
    if (!authorization.valid || authorization.names.size() != authorization.parameters.size()
        || authorization.parameters.value(QStringLiteral("oauth_consumer_key")) != m_consumerKey
        || authorization.parameters.value(QStringLiteral("oauth_nonce")).isEmpty())
        return refuse(401, "Invalid token", QStringLiteral("no valid OAuth header"));
    // Token, secret and expiry flag are read under one lock, so the checks that follow work on
    // values that belong together.
    const QString token = authorization.parameters.value(QStringLiteral("oauth_token"));
    IssuedToken issued;
    bool expired = false;
    {
        QMutexLocker lock(&m_mutex);
        const auto found = m_accessTokens.constFind(token);
        if (found == m_accessTokens.constEnd()) {
            lock.unlock();
            return refuse(401, "Invalid token", QStringLiteral("unknown access token"));
        }
        issued = *found;
        expired = m_tokensExpired;
    }
    if (authorization.parameters.value(QStringLiteral("oauth_signature")) != plainTextSignature(issued.secret))
        return refuse(401, "Invalid token", QStringLiteral("wrong signature"));
    // Expiry is tested after the signature, so a request that is both badly signed and expired is
    // reported as badly signed.
    if (expired)
        return refuse(401, "Expired token", QStringLiteral("token expired"));
    return std::nullopt;
}

// Entry point for requests outside the two token paths. Scripted failures go first, then the
// handler, and last the decision whether the answer is lost.
HttpResponse CloudServiceStandIn::answerService(const HttpRequest &request)
{
    const QByteArray path = request.path();
    if (auto failure = scriptedFailure(path))
        return *failure;
    // Empty parts are removed, so a trailing slash makes no difference to the handlers:
    // "7/status/" and "7/status" both arrive as two segments.
    QList<QByteArray> segments = path.split('/');
    segments.removeAll(QByteArray());
    HttpResponse response;
    // chopped(1) admits the list address without its final slash. mid(2) removes the path's own
    // two segments, so a handler sees what follows them, such as "7", "documents", "1", "data";
    // previews have one segment to remove.
    if (path.startsWith(PrintJobsPath) || path == PrintJobsPath.chopped(1))
        response = answerPrintJobs(request, segments.mid(2));
    else if (path.startsWith(PreviewsPath))
        response = answerPreviews(request, segments.mid(1));
    else if (path.startsWith(RenderJobsPath) || path == RenderJobsPath.chopped(1))
        response = answerRenderJobs(request, segments.mid(2));
    else if (path.startsWith(PrintersPath))
        response = answerPrinters(request, segments.mid(2));
    else
        response = refuse(404, "Not found", QStringLiteral("no such resource"));
    // Locked after the handler has returned, because handlers take the mutex themselves. By now a
    // job may have been created; a client that repeats the request after a lost answer shows up as
    // a second record.
    QMutexLocker lock(&m_mutex);
    if (m_droppedAnswers.value(path) > 0) {
        --m_droppedAnswers[path];
        response.dropWithoutAnswer = true;
    }
    return response;
}

// The caller must hold the mutex. With root set, as in the answer to a creation, the job's own
// link is left out because the Location header carries it; otherwise the link comes first.
QByteArray CloudServiceStandIn::printJobXML(const PrintJobRecord &job, bool root) const
{
    const QByteArray base = PrintJobsPath + QByteArray::number(job.number) + "/";
    QByteArray documents;
    for (qsizetype index = 0; index < job.documentNames.size(); ++index) {
        // Documents are counted from 1 in addresses but from 0 in the list; the upload code makes
        // the opposite step.
        const QByteArray document = base + "documents/" + QByteArray::number(index + 1) + "/";
        documents += "<ns1:PrintJobDocument ns1:version=\"" + standInVersion + "\"><ns1:PrintJobDocumentDescription>"
            + standInLink(document) + standInElement("Name", standInXMLEscape(job.documentNames.at(index)))
            + standInElement("DataSinkURI", document + "data") + standInElement("PreviewURI", document + "preview")
            + "</ns1:PrintJobDocumentDescription></ns1:PrintJobDocument>";
    }
    QByteArray content = root ? QByteArray() : standInLink(base);
    content
        += "<ns1:PrintJobDocuments ns1:version=\"" + standInVersion + "\">" + documents + "</ns1:PrintJobDocuments>";
    // Shows the current state without moving on, so fetching a job does not use up a step of the
    // sequence. With no states set the index is -1, for which value() returns an empty string
    // where at() would fail.
    content += "<ns1:PrintJobStatus ns1:version=\"" + standInVersion + "\">"
        + standInElement("JobState",
            standInXMLEscape(m_printJobStates.value(
                qMin<qsizetype>(m_printJobPositions.value(job.number), m_printJobStates.size() - 1))))
        + "</ns1:PrintJobStatus>";
    content += standInElement("PrintURI", base + "print") + standInElement("CancelURI", base + "cancel");
    return standInDocument("PrintJob", content);
}

// Works in two halves: header and body checks without the lock, since they lock for themselves,
// then the action with the lock held to the end. A request that matches none of the calls drops
// through to the 405 at the bottom.
HttpResponse CloudServiceStandIn::answerPrintJobs(const HttpRequest &request, const QList<QByteArray> &segments)
{
    // POST / ; GET / ; GET /n/ ; GET /n/status/ ; POST /n/print ; PUT /n/cancel ; PUT /n/documents/k/data
    const bool list = segments.isEmpty();
    const bool status = segments.size() == 2 && segments.at(1) == "status";
    // Stays empty for print, cancel and the calls on a document, for which Accept need not name a
    // media type.
    QByteArray mediaType;
    if (list)
        mediaType = standInMediaType(request.method == "POST" ? "PrintJob" : "PrintJobs");
    else if (segments.size() == 1)
        mediaType = standInMediaType("PrintJob");
    else if (status)
        mediaType = standInMediaType("PrintJobStatus");
    if (auto refused = checkServiceRequest(request, mediaType))
        return *refused;
    // Names the root element expected for calls that carry XML. Uploaded document data is left
    // out, as it is raw content and need not be XML.
    QByteArray xmlRoot;
    if (list && request.method == "POST")
        xmlRoot = "PrintJob";
    else if (segments.size() == 4 && segments.at(1) == "documents" && segments.at(3) == "processingelements")
        xmlRoot = "PrintJobDocumentProcessingElements";
    else if (segments.size() == 4 && segments.at(1) == "documents" && segments.at(3) == "preview")
        xmlRoot = "PrintPreview";
    if (!xmlRoot.isEmpty())
        if (auto refused = checkXMLBody(request, xmlRoot))
            return *refused;

    // From here on refusals set m_lastRefusal by hand, because refuse() would try to lock the
    // mutex again.
    QMutexLocker lock(&m_mutex);
    m_lastRefusal.clear();
    if (list && request.method == "POST") {
        if (request.header("Content-Type") != mediaType) {
            m_lastRefusal = QStringLiteral("Content-Type is not the print job's media type");
            return LocalHttpServer::text(415, "Unsupported media type");
        }
        PrintJobRecord job;
        // The number is the place in the list plus one, and jobs are not removed here, cancelled
        // ones included. Lookup by number - 1 depends on that.
        job.number = int(m_printJobs.size()) + 1;
        job.xml = request.body;
        // The name is found directly after the description's opening tag, with at most one link in
        // between; a description laid out otherwise adds no document to the job.
        static const QRegularExpression name(QStringLiteral(
            "<ns1:PrintJobDocumentDescription[^>]*>(?:<ns1:Link.*?</ns1:Link>)?<ns1:Name>([^<]*)</ns1:Name>"));
        auto matches = name.globalMatch(QString::fromUtf8(request.body));
        while (matches.hasNext())
            job.documentNames.append(matches.next().captured(1));
        // One empty slot per document. Their number is the limit for the document index in later
        // uploads and settings.
        job.uploads.resize(job.documentNames.size());
        m_printJobs.append(job);
        m_printJobPositions.insert(job.number, 0);
        HttpResponse response = standInXML(201, printJobXML(job, true));
        // Location is an absolute address, while the links inside the XML are paths, so a client
        // has to cope with both forms.
        response.headers.append({ "Location",
            m_server.url(QString::fromLatin1(PrintJobsPath + QByteArray::number(job.number) + "/")).toEncoded() });
        return response;
    }
    if (list && request.method == "GET") {
        // Pages of the account's jobs, newest first.
        const QUrlQuery query(QUrl::fromEncoded("/?" + request.target.mid(request.target.indexOf('?') + 1)));
        // Without a "?" the text taken for the query would be the whole target, so the parameters
        // are read only when there is one.
        const bool paged = request.target.contains('?');
        bool pageOk = false;
        // A page that is missing, not a number or below 1 becomes page 1 and is not refused; the
        // page size falls back to setJobsPerPage() in the same way.
        int page = paged ? query.queryItemValue(QStringLiteral("Page")).toInt(&pageOk) : 1;
        if (!pageOk || page < 1)
            page = 1;
        bool perPageOk = false;
        int perPage = paged ? query.queryItemValue(QStringLiteral("ResultsPerPage")).toInt(&perPageOk) : 0;
        if (!perPageOk || perPage < 1)
            perPage = m_jobsPerPage;
        const qsizetype count = m_printJobs.size();
        // Division rounded up: 5 jobs at 2 per page give (5 + 1) / 2 = 3 pages, and no jobs give
        // 0.
        const int pages = int((count + perPage - 1) / perPage);
        QByteArray references;
        // Page 2 of 5 jobs at 2 per page covers the indexes 2 and 3. Counted from the newest these
        // are list places 2 and 1, that is jobs 3 and 2. A page past the end yields an empty list
        // with status 200.
        for (qsizetype index = qsizetype(page - 1) * perPage; index < qMin<qsizetype>(count, qsizetype(page) * perPage);
             ++index) {
            const PrintJobRecord &job = m_printJobs.at(count - 1 - index);
            // Listing reads the state without advancing it, so a client may refresh the list
            // without disturbing a status poll.
            const QString state = job.cancelled
                ? QStringLiteral("Cancelled")
                : m_printJobStates.value(
                    qMin<qsizetype>(m_printJobPositions.value(job.number), m_printJobStates.size() - 1));
            references += "<ns1:JobReference>" + standInLink(PrintJobsPath + QByteArray::number(job.number) + "/")
                + standInElement("Name", standInXMLEscape(job.documentNames.value(0)))
                + standInElement("JobState", standInXMLEscape(state)) + "</ns1:JobReference>";
        }
        const QByteArray pageList = standInElement("PageNumber", QByteArray::number(page))
            + standInElement("ResultsPerPage", QByteArray::number(perPage))
            + standInElement("NumberOfPages", QByteArray::number(pages));
        return standInXML(200, standInDocument("PrintJobs", pageList + references));
    }
    // Calls on one job. A list address with a method other than GET or POST also gets here;
    // value(0) is then empty, the conversion fails and the answer is 404.
    bool ok = false;
    const int number = segments.value(0).toInt(&ok);
    if (!ok || number < 1 || number > m_printJobs.size()) {
        m_lastRefusal = QStringLiteral("no such print job");
        return LocalHttpServer::text(404, "Not found");
    }
    PrintJobRecord &job = m_printJobs[number - 1];
    if (segments.size() == 1 && request.method == "GET")
        return standInXML(200, printJobXML(job, false));
    // The one call that moves a print job along its sequence. Cancelling overrides the sequence
    // and leaves the position where it was.
    if (status && request.method == "GET") {
        int &position = m_printJobPositions[number];
        const QString state = job.cancelled ? QStringLiteral("Cancelled") : nextState(m_printJobStates, position);
        return standInXML(200, standInDocument("PrintJobStatus", standInElement("JobState", standInXMLEscape(state))));
    }
    // An empty body is part of the call's form; with content the request matches nothing and ends
    // as 405. The same holds for cancel below.
    if (segments.size() == 2 && segments.at(1) == "print" && request.method == "POST" && request.body.isEmpty()) {
        job.printed = true;
        return standInEmpty();
    }
    if (segments.size() == 2 && segments.at(1) == "cancel" && request.method == "PUT" && request.body.isEmpty()) {
        job.cancelled = true;
        return standInEmpty();
    }
    if (segments.size() == 4 && segments.at(1) == "documents" && segments.at(3) == "data" && request.method == "PUT") {
        const int index = segments.at(2).toInt(&ok);
        if (!ok || index < 1 || index > job.uploads.size()) {
            m_lastRefusal = QStringLiteral("no such document");
            return LocalHttpServer::text(404, "Not found");
        }
        // A missing header counts as 0, so data sent without a Content-Length is refused.
        if (request.header("Content-Length").toLongLong() != request.body.size()) {
            m_lastRefusal = QStringLiteral("Content-Length does not match the body");
            return LocalHttpServer::text(400, "Bad request");
        }
        // A second upload for the same document replaces the first, so the record holds what
        // arrived last.
        job.uploads[index - 1] = request.body;
        return standInEmpty();
    }
    if (segments.size() == 4 && segments.at(1) == "documents" && segments.at(3) == "processingelements"
        && request.method == "PUT") {
        const int index = segments.at(2).toInt(&ok);
        if (!ok || index < 1 || index > job.uploads.size()) {
            m_lastRefusal = QStringLiteral("no such document");
            return LocalHttpServer::text(404, "Not found");
        }
        // Settings are appended in order of arrival, across the job's documents, so a client that
        // sends them twice leaves two entries. The answer repeats the body as sent.
        job.documentSettings.append(request.body);
        return standInXML(200, request.body);
    }
    if (segments.size() == 4 && segments.at(1) == "documents" && segments.at(3) == "preview"
        && request.method == "POST") {
        PreviewRecord preview;
        // Previews are numbered in one list for all the jobs, and their later addresses do not
        // mention the job.
        preview.number = int(m_previews.size()) + 1;
        // The match runs to the last closing tag and "." does not cross line breaks, so the
        // element has to stand on one line to be captured. Without a match an empty text is kept.
        static const QRegularExpression elements(
            QStringLiteral("<ns1:PreviewProcessingElements.*</ns1:PreviewProcessingElements>"));
        preview.elements = elements.match(QString::fromUtf8(request.body)).captured(0).toUtf8();
        m_previews.append(preview);
        const QByteArray base = PreviewsPath + QByteArray::number(preview.number) + "/";
        const QByteArray content = preview.elements + "<ns1:PreviewStatus>" + standInElement("PreviewState", "Pending")
            + "</ns1:PreviewStatus>" + standInElement("PreviewStatusURI", base + "status/")
            + standInElement("PreviewProcessingElementsURI", base + "elements/");
        return standInXML(201, standInDocument("PrintPreview", content, false));
    }
    m_lastRefusal = QStringLiteral("no such call on a print job");
    return LocalHttpServer::text(405, "Method not allowed");
}

// Calls on previews that a print job has created before. The state sequence works as for jobs, but
// the position is kept in the preview record itself.
HttpResponse CloudServiceStandIn::answerPreviews(const HttpRequest &request, const QList<QByteArray> &segments)
{
    // GET /p/status/ ; PUT /p/elements/ ; GET /p/file.pdf
    if (auto refused = checkServiceRequest(request, {}))
        return *refused;
    // Checked ahead of the lock, since a refusal locks the mutex, and ahead of the lookup: a bad
    // body is reported even when the preview does not exist.
    if (segments.value(1) == "elements")
        if (auto refused = checkXMLBody(request, "PreviewProcessingElements"))
            return *refused;
    QMutexLocker lock(&m_mutex);
    m_lastRefusal.clear();
    bool ok = false;
    const int number = segments.value(0).toInt(&ok);
    if (!ok || number < 1 || number > m_previews.size() || segments.size() != 2) {
        m_lastRefusal = QStringLiteral("no such preview");
        return LocalHttpServer::text(404, "Not found");
    }
    PreviewRecord &preview = m_previews[number - 1];
    const QByteArray what = segments.at(1);
    if (what == "status" && request.method == "GET") {
        const QString state = nextState(m_previewStates, preview.position);
        // Only a completed preview has a file to link to.
        const QByteArray content = (state == QLatin1String("Completed")
                                           ? standInLink(PreviewsPath + QByteArray::number(number) + "/file.pdf")
                                           : QByteArray())
            + standInElement("NoOfPages", "1") + standInElement("PreviewState", standInXMLEscape(state));
        return standInXML(200, standInDocument("PreviewStatus", content, false));
    }
    if (what == "elements" && request.method == "PUT") {
        // New elements start the preview over: the client has to wait through the state sequence
        // again before it sees the file link.
        preview.position = 0;
        return standInXML(200, request.body);
    }
    if (what == "file.pdf" && request.method == "GET") {
        HttpResponse response = LocalHttpServer::text(200, previewPDF(), "application/pdf");
        return response;
    }
    m_lastRefusal = QStringLiteral("no such call on a preview");
    return LocalHttpServer::text(405, "Method not allowed");
}

// Same scheme as print jobs, with one document per job, which is why the document number is the
// fixed text "1" both in the links and in the test further down.
HttpResponse CloudServiceStandIn::answerRenderJobs(const HttpRequest &request, const QList<QByteArray> &segments)
{
    // POST / ; GET /n/status/ ; PUT /n/cancel ; PUT /n/documents/1/data ; GET /n/documents/1/output
    const bool list = segments.isEmpty();
    const bool status = segments.size() == 2 && segments.at(1) == "status";
    QByteArray mediaType;
    if (list)
        mediaType = standInMediaType("RenderJob");
    else if (status)
        mediaType = standInMediaType("RenderJobStatus");
    if (auto refused = checkServiceRequest(request, mediaType))
        return *refused;
    if (list && request.method == "POST")
        if (auto refused = checkXMLBody(request, "RenderJob"))
            return *refused;

    QMutexLocker lock(&m_mutex);
    m_lastRefusal.clear();
    if (list && request.method == "POST") {
        if (request.header("Content-Type") != mediaType) {
            m_lastRefusal = QStringLiteral("Content-Type is not the render job's media type");
            return LocalHttpServer::text(415, "Unsupported media type");
        }
        RenderJobRecord job;
        job.number = int(m_renderJobs.size()) + 1;
        job.xml = request.body;
        m_renderJobs.append(job);
        m_renderJobPositions.insert(job.number, 0);
        // Creation answers with the addresses the client needs next: where to send the data, where
        // to fetch the output and how to cancel. The state here is Pending whatever sequence was
        // set; the sequence begins with the first status request.
        const QByteArray base = RenderJobsPath + QByteArray::number(job.number) + "/";
        const QByteArray document = base + "documents/1/";
        const QByteArray content = "<ns1:RenderJobDocuments ns1:version=\"" + standInVersion
            + "\"><ns1:RenderJobDocument ns1:version=\"" + standInVersion + "\"><ns1:RenderJobDocumentDescription>"
            + standInLink(document) + standInElement("DataSinkURI", document + "data")
            + standInElement("OutputURI", document + "output")
            + "</ns1:RenderJobDocumentDescription></ns1:RenderJobDocument></ns1:RenderJobDocuments>"
            + "<ns1:RenderJobStatus ns1:version=\"" + standInVersion + "\">" + standInElement("JobState", "Pending")
            + "</ns1:RenderJobStatus>" + standInElement("CancelURI", base + "cancel");
        HttpResponse response = standInXML(201, standInDocument("RenderJob", standInLink(base) + content));
        response.headers.append({ "Location", m_server.url(QString::fromLatin1(base)).toEncoded() });
        return response;
    }
    bool ok = false;
    const int number = segments.value(0).toInt(&ok);
    if (!ok || number < 1 || number > m_renderJobs.size()) {
        m_lastRefusal = QStringLiteral("no such render job");
        return LocalHttpServer::text(404, "Not found");
    }
    RenderJobRecord &job = m_renderJobs[number - 1];
    if (status && request.method == "GET") {
        // Positions are held by job number, apart from the records that renderJobs() hands out, so
        // a copy shows whether a job was cancelled but not how far it has come.
        int &position = m_renderJobPositions[number];
        const QString state = job.cancelled ? QStringLiteral("Cancelled") : nextState(m_renderJobStates, position);
        return standInXML(200, standInDocument("RenderJobStatus", standInElement("JobState", standInXMLEscape(state))));
    }
    if (segments.size() == 2 && segments.at(1) == "cancel" && request.method == "PUT" && request.body.isEmpty()) {
        job.cancelled = true;
        return standInEmpty();
    }
    if (segments.size() == 4 && segments.at(1) == "documents" && segments.at(2) == "1") {
        if (segments.at(3) == "data" && request.method == "PUT") {
            if (request.header("Content-Length").toLongLong() != request.body.size()) {
                m_lastRefusal = QStringLiteral("Content-Length does not match the body");
                return LocalHttpServer::text(400, "Bad request");
            }
            job.upload = request.body;
            return standInEmpty();
        }
        // The output is the fixed sample page, not something made from the upload; a test checks
        // the upload through renderJobs().
        if (segments.at(3) == "output" && request.method == "GET")
            return LocalHttpServer::text(200, previewPDF(), "application/pdf");
    }
    // Also the end for a document number other than 1, so that case is answered with 405 and not
    // 404.
    m_lastRefusal = QStringLiteral("no such call on a render job");
    return LocalHttpServer::text(405, "Method not allowed");
}

} // namespace testsupport
