#include "CloudServiceStandIn.h"

#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>
#include <QtCore/QUrl>

namespace testsupport {

namespace {

QString standInRandomHex(int bytes)
{
    QByteArray raw(bytes, '\0');
    for (char &byte : raw)
        byte = static_cast<char>(QRandomGenerator::global()->bounded(256));
    return QString::fromLatin1(raw.toHex());
}

QString standInEscape(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString standInElementText(const QByteArray &body, const QString &name)
{
    const QRegularExpression pattern(QStringLiteral("<%1>([^<]*)</%1>").arg(QRegularExpression::escape(name)));
    const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(body));
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

CloudServiceStandIn::Authorization CloudServiceStandIn::parseAuthorization(const QByteArray &header)
{
    Authorization result;
    if (!header.startsWith("OAuth "))
        return result;
    const QString text = QString::fromUtf8(header.mid(6));
    static const QRegularExpression pair(QStringLiteral("\\G(?:^|,)([A-Za-z_]+)=\"([^\"]*)\""));
    qsizetype position = 0;
    while (position < text.size()) {
        const QRegularExpressionMatch match = pair.match(text, position);
        if (!match.hasMatch())
            return result; // text outside of name="value" pairs
        const QString name = match.captured(1);
        const QString value = QUrl::fromPercentEncoding(match.captured(2).toUtf8());
        if (name == QLatin1String("realm"))
            result.realm = match.captured(2);
        else {
            result.names.append(name);
            result.parameters.insert(name, value);
        }
        position = match.capturedEnd(0);
    }
    result.valid = true;
    return result;
}

CloudServiceStandIn::CloudServiceStandIn(QString consumerKey, QString consumerSecret)
    : m_consumerKey(std::move(consumerKey))
    , m_consumerSecret(std::move(consumerSecret))
{
    m_server.route(RequestTokenPath, [this](const HttpRequest &request) { return answerRequestToken(request); });
    m_server.route(AccessTokenPath, [this](const HttpRequest &request) { return answerAccessToken(request); });
}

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

void CloudServiceStandIn::failNext(const QByteArray &path, const Failure &failure)
{
    QMutexLocker lock(&m_mutex);
    m_failures[path].append(failure);
}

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

QString CloudServiceStandIn::lastCodeFor(const QString &emailAddress) const
{
    QMutexLocker lock(&m_mutex);
    for (qsizetype i = m_mailed.size() - 1; i >= 0; --i) {
        if (m_mailed.at(i).emailAddress == emailAddress)
            return m_mailed.at(i).code;
    }
    return {};
}

QStringList CloudServiceStandIn::issuedAccessTokens() const
{
    QMutexLocker lock(&m_mutex);
    return m_accessTokenOrder;
}

QString CloudServiceStandIn::lastRefusal() const
{
    QMutexLocker lock(&m_mutex);
    return m_lastRefusal;
}

std::optional<HttpResponse> CloudServiceStandIn::scriptedFailure(const QByteArray &path)
{
    Failure failure;
    {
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

HttpResponse CloudServiceStandIn::refuse(int status, const QByteArray &body, const QString &reason)
{
    QMutexLocker lock(&m_mutex);
    m_lastRefusal = reason;
    return LocalHttpServer::text(status, body);
}

bool CloudServiceStandIn::checkCommon(
    const HttpRequest &request, const Authorization &authorization, QString *reason) const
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
    return reason->isEmpty();
}

HttpResponse CloudServiceStandIn::answerRequestToken(const HttpRequest &request)
{
    if (auto failure = scriptedFailure(RequestTokenPath))
        return *failure;
    const Authorization authorization = parseAuthorization(request.header("Authorization"));
    QString reason;
    if (!checkCommon(request, authorization, &reason))
        return refuse(400, "Bad request", reason);
    if (authorization.parameters.contains(QStringLiteral("oauth_token"))
        || authorization.parameters.contains(QStringLiteral("oauth_verifier")))
        return refuse(400, "Bad request", QStringLiteral("token or verifier in the request-token exchange"));
    if (authorization.parameters.value(QStringLiteral("oauth_signature")) != m_consumerSecret + QLatin1String("&"))
        return refuse(401, "Invalid signature", QStringLiteral("wrong signature"));
    const QString emailAddress = standInElementText(request.body, QStringLiteral("ns1:EmailAddress"));
    const QString linkTemplate = standInElementText(request.body, QStringLiteral("ns1:LinkTemplate"));
    if (emailAddress.isEmpty() || !linkTemplate.contains(QLatin1String("#VerificationCode#")))
        return refuse(400, "Bad request", QStringLiteral("body without address or link template"));

    MailedCode mailed;
    QString token;
    IssuedToken issued;
    std::function<void(const MailedCode &)> observer;
    {
        QMutexLocker lock(&m_mutex);
        token = QStringLiteral("rt%1-%2").arg(++m_serial).arg(standInRandomHex(6));
        issued = { standInRandomHex(8), emailAddress,
            QString::number(100000 + QRandomGenerator::global()->bounded(900000)) };
        m_requestTokens.insert(token, issued);
        mailed = { emailAddress, issued.code,
            QString(linkTemplate).replace(QLatin1String("#VerificationCode#"), issued.code) };
        m_mailed.append(mailed);
        m_lastRefusal.clear();
        observer = m_mailObserver;
    }
    if (observer)
        observer(mailed);
    return LocalHttpServer::text(200,
        QStringLiteral("oauth_token=%1&oauth_token_secret=%2")
            .arg(standInEscape(token), standInEscape(issued.secret))
            .toUtf8());
}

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
            lock.unlock();
            return refuse(401, "Invalid token", QStringLiteral("unknown request token"));
        }
        issued = *found;
    }
    if (authorization.parameters.value(QStringLiteral("oauth_signature"))
        != m_consumerSecret + QLatin1Char('&') + issued.secret)
        return refuse(401, "Invalid signature", QStringLiteral("wrong signature"));
    if (!authorization.parameters.contains(QStringLiteral("oauth_verifier"))
        || authorization.parameters.value(QStringLiteral("oauth_verifier")) != issued.code)
        return refuse(400, "Invalid verifier", QStringLiteral("wrong verification code"));

    QString accessToken;
    IssuedToken access { standInRandomHex(8), issued.emailAddress, QString() };
    {
        QMutexLocker lock(&m_mutex);
        m_requestTokens.remove(token);
        accessToken = QStringLiteral("at%1-%2").arg(++m_serial).arg(standInRandomHex(6));
        m_accessTokens.insert(accessToken, access);
        m_accessTokenOrder.append(accessToken);
        m_lastRefusal.clear();
    }
    return LocalHttpServer::text(200,
        QStringLiteral("oauth_token_secret=%1&oauth_token=%2")
            .arg(standInEscape(access.secret), standInEscape(accessToken))
            .toUtf8());
}

} // namespace testsupport
