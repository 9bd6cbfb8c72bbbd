/*
 * Signs a user in to the cloud print service with OAuth 1 and signs later requests. An e-mail
 * address is first exchanged for a request token; the verification code the user enters then turns
 * that into an access token. Both exchanges leave through send and come back in
 * requestSchedulerDidFinishLoadingRequest, which tells them apart by their entry in m_exchanges.
 * Tokens live in memory under m_tokensMutex, together with the code and the flag that adds it to
 * the header, and are copied to the keychain in the background. The constructor restores them from
 * there.
 */
#include "MPOAuth1Center.h"

#include "GBCloudPrintObject.h"
#include "MPOAuthOMTokens.h"
#include "MPOAuthServiceProvider.h"
#include "MPOAuthSignatureProvider.h"

#include "MPCryptographer.h"
#include "foundation/KRCredentialsStoreManager.h"
#include "foundation/MPXMLCoder.h"
#include "foundation/StringExtension.h"
#include "platform/Keychain.h"
#include "platform/Scheduler.h"
#include "platform/URLConnection.h"
#include "platform/UserDefaults.h"

#include <QtCore/QLocale>
#include <QtNetwork/QHostAddress>

#include <mutex>

namespace {

// The localisations the application bundle carries: its strings are written in English only.
QStringList mpOAuth1BundleLocalizations()
{
    return { QStringLiteral("en") };
}

} // namespace

void MPOAuth1Center::load()
{
    // Once per process, however many centers are made. The two keychain items are registered
    // before the migration, which writes to the store under the same accounts.
    static std::once_flag once;
    std::call_once(once, [] {
        KRCredentialsStoreManager &store = KRCredentialsStoreManager::sharedCredentialsStoreManager();
        store.registerKeychainItem(KRKeychainItemWrapper::createWithAccount(AccessTokenAccount));
        store.registerKeychainItem(KRKeychainItemWrapper::createWithAccount(RequestTokenAccount));
        migrateCredentialsIfNeeded();
        // Tokens are sealed on the interface thread when they arrive.
        MPCryptographer::prepareInBackground();
    });
}

// Moves both tokens from the OAuth dictionary in the user defaults to the credentials store. The
// migrated flag is set even when there was nothing to move, so later starts return at the first
// check.
void MPOAuth1Center::migrateCredentialsIfNeeded()
{
    if (KRCredentialsStoreManager::credentialsMigratedForKey(MigratedKey))
        return;
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    QVariantMap settings = defaults.dictionaryForKey(MPOAuthServiceProvider::OAuthDefaultsKey);
    KRCredentialsStoreManager &store = KRCredentialsStoreManager::sharedCredentialsStoreManager();
    bool moved = false;
    for (const QString &account : { AccessTokenAccount, RequestTokenAccount }) {
        const auto found = settings.constFind(account);
        if (found == settings.constEnd())
            continue;
        // The stored value is already a sealed archive.
        store.setObject(found->toByteArray(), account);
        // Other entries of the dictionary stay; it is written back without the moved accounts, and
        // just when one of them was found.
        settings.remove(account);
        moved = true;
    }
    if (moved) {
        defaults.setObject(settings, MPOAuthServiceProvider::OAuthDefaultsKey);
        defaults.synchronize();
    }
    KRCredentialsStoreManager::setDidMigrateForKey(MigratedKey);
}

MPOAuth1Center::MPOAuth1Center()
    : MPOAuth1Center(MPOAuthServiceProvider::defaultProvider())
{ }

MPOAuth1Center::MPOAuth1Center(const MPOAuthServiceProvider &provider)
    : m_provider(provider)
{
    // Has to come before the store is read: it registers the accounts and brings over tokens still
    // kept in the defaults.
    load();
    const KRCredentialsStoreManager &store = KRCredentialsStoreManager::sharedCredentialsStoreManager();
    const MPOAuthTokenPtr accessToken = MPOAuthToken::unarchive(store.objectForKeyedSubscript(AccessTokenAccount));
    const MPOAuthTokenPtr requestToken = MPOAuthToken::unarchive(store.objectForKeyedSubscript(RequestTokenAccount));
    const QString code = platform::UserDefaults::standard().stringForKey(VerificationCodeDefaultsKey);
    {
        // The slow reads from the store and the defaults are done by now, so the lock covers the
        // assignments alone.
        std::lock_guard lock(m_tokensMutex);
        m_accessToken = accessToken;
        m_requestToken = requestToken;
        m_verificationCode = code;
    }
    m_consumer = MPOAuthConsumer::configuredConsumer();
    // The request token URL names the host when it is valid; otherwise the onramp server does.
    m_host = m_provider.requestTokenURL().isValid() ? m_provider.requestTokenURL().host()
                                                    : m_provider.onrampServerURL().host();
}

MPOAuth1Center::~MPOAuth1Center() = default;

// Maps a bundle localisation to the code sent to the service: "zh-Hans" becomes "zhcn", "zh-tw"
// becomes "zhtw", an empty name becomes "en", and a name without a rule, such as "fr", is passed
// on unchanged.
QString MPOAuth1Center::languageCodeForLocalization(const QString &localization)
{
    if (localization.isEmpty() || localization == QLatin1String("English"))
        return QStringLiteral("en");
    if (localization == QLatin1String("zh-Hans") || localization == QLatin1String("zh-cn"))
        return QStringLiteral("zhcn");
    if (localization == QLatin1String("zh-Hant") || localization == QLatin1String("zh-tw"))
        return QStringLiteral("zhtw");
    return localization;
}

QString MPOAuth1Center::preferredLanguageCode()
{
    const QStringList localizations = mpOAuth1BundleLocalizations();
    if (localizations.isEmpty())
        return languageCodeForLocalization(QString());
    // The first of the bundle's localisations in the order of the user's preferred languages.
    for (const QString &language : QLocale().uiLanguages()) {
        // The hyphen keeps the match to whole language codes: "en-US" matches "en", while a longer
        // code that merely begins with the same letters does not.
        for (const QString &localization : localizations) {
            if (language == localization || language.startsWith(localization + QLatin1Char('-')))
                return languageCodeForLocalization(localization);
        }
    }
    // None of the user's languages is in the bundle, for example when they are all German: the
    // first localisation, here "en", is used.
    return languageCodeForLocalization(localizations.first());
}

// Fills in the temporary part of the token document, with the address to verify, the mail's link
// template and language, and the two permissions asked for, then serialises it under a root
// element bound to the service's namespace.
QByteArray MPOAuth1Center::requestTokenBody(const QString &emailAddress, const QString &language)
{
    MPOAuthOMTokens tokens;
    MPOAuthOMEmailVerificationConfig &config = tokens.temp().emailVerificationConfig();
    config.emailAddress = emailAddress;
    config.linkTemplate = LinkTemplate;
    config.language = language;
    tokens.temp().requestedPermissions().permissions
        = { { QStringLiteral("Print"), -1 }, { QStringLiteral("ViewPrinter"), -1 } };
    MPXMLCoder coder;
    return coder.serializeRootObject(
        &tokens, QStringLiteral("ns1:Tokens"), { { QStringLiteral("xmlns:ns1"), GBCloudPrint::NamespaceURI } });
}

// Accepts https to a named host, and plain http just to this machine, where the secrets in the
// header do not cross a network.
bool MPOAuth1Center::isSecureDestination(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    const QString host = url.host();
    // QHostAddress parses the text without a name lookup. A host name other than "localhost" gives
    // a null address, which is not loopback, so it is refused.
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

QUrl MPOAuth1Center::onrampURL() const
{
    return m_provider.onrampServerURL();
}

bool MPOAuth1Center::isAuthorized() const
{
    // A stored switch that reads false turns authorization off, and the center then counts as
    // authorized without a token. A missing switch or a true one leaves the answer to the access
    // token.
    const QVariant authorization = platform::UserDefaults::standard().objectForKey(AuthorizationSwitchDefaultsKey);
    if (authorization.isValid() && !authorization.toBool())
        return true;
    return accessToken() != nullptr;
}

bool MPOAuth1Center::isVerificationNeeded() const
{
    // A request token is held from the first exchange until the access token replaces it or a
    // sign-out drops it, which is the time in which a code is awaited.
    return requestToken() != nullptr;
}

MPOAuthTokenPtr MPOAuth1Center::accessToken() const
{
    std::lock_guard lock(m_tokensMutex);
    return m_accessToken;
}

// Tells whether a value can stand between quotes in a header as it is. Control characters are
// refused, line breaks among them, since one could begin a new header line; so are DEL, the quote
// and the backslash. An empty value passes, and so do characters above 0x7f.
bool MPOAuth1Center::isHeaderValueSendable(const QString &value)
{
    for (const QChar character : value) {
        const char16_t unit = character.unicode();
        if (unit < 0x20 || unit == 0x7f || unit == u'"' || unit == u'\\')
            return false;
    }
    return true;
}

MPOAuthTokenPtr MPOAuth1Center::requestToken() const
{
    std::lock_guard lock(m_tokensMutex);
    return m_requestToken;
}

// First exchange: asks for a request token for this address. The result arrives later through the
// listeners, and that includes a request that could not be created.
void MPOAuth1Center::initiateAuthorizationWithEmail(const QString &emailAddress)
{
    notifyListeners(&MPOAuthCenterDelegate::OAuthCenterWillInitiateAuthorization);
    m_emailVerificationAddress = emailAddress;
    // Cleared before the header is built, so that a code from an earlier attempt does not go out
    // as oauth_verifier.
    setVerificationRequestSent(false);
    const GBHTTPRequestPtr request
        = GBHTTPRequest::create(m_provider.requestTokenURL(), QStringLiteral("POST"), ExchangeTimeoutInterval);
    if (!request) {
        failLater(ErrorFailed);
        return;
    }
    request->setHTTPBody(requestTokenBody(emailAddress, preferredLanguageCode()));
    // Without a token, so one still held from an earlier sign-in is left out of this request.
    send(request, false, Exchange::RequestToken);
}

// Second exchange: trades the request token and the user's code for an access token. A code that
// cannot be sent is reported after 100 ms, once this call has returned, and neither stored nor
// sent.
void MPOAuth1Center::continueAuthorizationWithVerificationCode(const QString &code)
{
    notifyListeners(&MPOAuthCenterDelegate::OAuthCenterWillContinueAuthorization);
    for (const QChar character : code) {
        // Only code units up to 0x7e pass, so a code containing "é" (0xe9) is refused here.
        // Control characters, quotes and backslashes are left to isHeaderValueSendable below.
        if (character.unicode() > 0x7e) {
            performAfterDelay(std::chrono::milliseconds(100), [this] {
                notifyListeners(&MPOAuthCenterDelegate::OAuthCenterDidFailWithError,
                    std::make_shared<platform::Error>(ErrorDomain, ErrorInvalidVerifier));
            });
            return;
        }
    }
    // The code goes into the header as it is: one that would break out of its quoted value is
    // refused, never sent.
    if (!isHeaderValueSendable(code)) {
        performAfterDelay(std::chrono::milliseconds(100), [this] {
            notifyListeners(&MPOAuthCenterDelegate::OAuthCenterDidFailWithError,
                makeError(ErrorInvalidVerifier, UnsendableValueDescription, {}));
        });
        return;
    }
    // Both this flag and the code must be set before send, because buildAuthorizationHeader reads
    // them there to add oauth_verifier.
    setVerificationRequestSent(true);
    const GBHTTPRequestPtr request
        = GBHTTPRequest::create(m_provider.accessTokenURL(), QStringLiteral("POST"), ExchangeTimeoutInterval);
    setVerificationCode(code);
    if (!request) {
        failLater(ErrorFailed);
        return;
    }
    // With a token: the access token was cleared when the request token arrived, so it is the
    // request token that goes into the header.
    send(request, true, Exchange::AccessToken);
}

void MPOAuth1Center::invalidate()
{
    // A running exchange would otherwise sign the user in again once it is answered.
    cancel();
    signOut();
    // Asked for by the user: written before it returns, so that a crash right after it cannot
    // sign the user in again at the next start.
    platform::waitForKeychainWrites();
    // A removal the keychain refused would sign the user in again at the next start: it is tried
    // again now, and when that fails too the user hears that the sign-out did not complete.
    KRCredentialsStoreManager &store = KRCredentialsStoreManager::sharedCredentialsStoreManager();
    // Read after the wait above, when the removals queued by signOut have been carried out. The
    // first failure is the one reported.
    platform::ErrorPtr failure;
    for (const QString &account : { AccessTokenAccount, RequestTokenAccount }) {
        if (!store.backgroundWriteError(account))
            continue;
        platform::ErrorPtr error;
        // The write stands before the test of failure on purpose: with the operands swapped, a
        // failure on the first account would skip the retry for the second.
        if (!store.setObject(QByteArray(), account, &error) && !failure)
            failure = error;
    }
    // signOut has already announced the end of the invalidation, so listeners get this error after
    // that notification, with the keychain's own error attached as the underlying one.
    if (failure) {
        qWarning("cloud sign-in: the sign-out could not remove the tokens from the keychain: %s",
            qPrintable(failure->localizedDescription()));
        notifyListeners(&MPOAuthCenterDelegate::OAuthCenterDidFailWithError,
            makeError(ErrorSignOutIncomplete,
                QStringLiteral("The sign-out could not remove the sign-in from the keychain"),
                { { platform::Error::UnderlyingErrorKey, QVariant::fromValue(failure) } }));
    }
}

void MPOAuth1Center::cancel()
{
    MPOAuthCenter::cancel();
    // Forgetting the exchanges is what silences them: an answer that still arrives finds no entry
    // in requestSchedulerDidFinishLoadingRequest and is dropped. Tokens already held are not
    // touched.
    m_exchanges.clear();
    m_emailVerificationAddress.clear();
}

// Drops the tokens, the code and the e-mail address, in memory and in storage. It also runs when a
// new request token arrives, so whatever that exchange sets has to be set after this call.
void MPOAuth1Center::signOut()
{
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    defaults.removeObjectForKey(VerificationCodeDefaultsKey);
    defaults.synchronize();
    // The tokens are held here; the keychain is written off the interface thread, in order.
    KRCredentialsStoreManager &store = KRCredentialsStoreManager::sharedCredentialsStoreManager();
    // An empty value stands for removal. Both writes are queued, and invalidate waits for them
    // when the user asked for the sign-out.
    store.setObjectInBackground(QByteArray(), AccessTokenAccount);
    store.setObjectInBackground(QByteArray(), RequestTokenAccount);
    setAccessToken(nullptr);
    setRequestToken(nullptr);
    {
        std::lock_guard lock(m_tokensMutex);
        m_verificationCode.clear();
    }
    setEmailAddress(QString());
    notifyListeners(&MPOAuthCenterDelegate::OAuthCenterDidFinishInvalidation);
}

QString MPOAuth1Center::authorizationHeader()
{
    // An empty answer means not signed in, or a value that cannot be put in a header.
    if (!isAuthorized())
        return {};
    return buildAuthorizationHeader(nullptr, true);
}

void MPOAuth1Center::signRequest(const GBHTTPRequestPtr &request)
{
    buildAuthorizationHeader(request, true);
}

// Collects the OAuth parameters, has them signed and joins them into one header, which is also set
// on the request when there is one. A null result means that no header could be made, and the
// request is then left as it was. Timestamp and nonce are new for each call, so two calls give
// different headers.
QString MPOAuth1Center::buildAuthorizationHeader(const GBHTTPRequestPtr &request, bool withToken) const
{
    const MPOAuthServiceProvider &provider = m_provider;
    QMap<QString, QString> parameters;
    parameters.insert(QStringLiteral("oauth_consumer_key"), m_consumer ? m_consumer->key() : QString());
    parameters.insert(QStringLiteral("oauth_signature_method"), provider.signatureMethod());
    // A clock set before 1970 would give a negative number; it is sent as 0 instead.
    parameters.insert(QStringLiteral("oauth_timestamp"),
        QString::number(qMax<qint64>(0, platform::Scheduler::current().now().toSecsSinceEpoch())));
    parameters.insert(QStringLiteral("oauth_version"), QStringLiteral("1.0"));
    parameters.insert(QStringLiteral("oauth_callback"), QStringLiteral("oob"));
    MPOAuthTokenPtr token;
    {
        // Code and token are read under one lock so that they belong to the same moment; signing
        // happens after it is released. The access token has precedence over the request token.
        std::lock_guard lock(m_tokensMutex);
        if (m_verificationRequestSent)
            parameters.insert(QStringLiteral("oauth_verifier"), m_verificationCode);
        if (withToken)
            token = m_accessToken ? m_accessToken : m_requestToken;
    }
    parameters.insert(QStringLiteral("oauth_nonce"), MPExtension::generateUUID());
    if (token)
        parameters.insert(QStringLiteral("oauth_token"), token->token());

    QString signature;
    if (const MPOAuthSignatureProviderPtr signer
        = MPOAuthSignatureProvider::signatureProviderForConsumer(m_consumer, request, provider.signatureMethod())) {
        // The signer gets the parameters before oauth_signature exists; the signature is appended
        // to the header on its own, after the loop.
        signer->setOAuthParameters(parameters);
        signer->setToken(token);
        signature = signer->signature();
    }

    // Values go out as they are (the service compares tokens byte for byte); the signature
    // comes escaped from its provider. A value that cannot stand inside a quoted value makes no
    // header at all.
    const QString realm = provider.realm().toString();
    if (!isHeaderValueSendable(realm) || !isHeaderValueSendable(signature))
        return {};
    QString header = QStringLiteral("OAuth realm=\"%1\"").arg(realm);
    // QMap iterates in key order, so oauth_callback comes first and oauth_version last of the
    // parameters, whatever the order in which they were inserted.
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
        if (!isHeaderValueSendable(it.value()))
            return {};
        header += QStringLiteral(",%1=\"%2\"").arg(it.key(), it.value());
    }
    header += QStringLiteral(",oauth_signature=\"%1\"").arg(signature);
    if (request)
        request->setValue(header, QStringLiteral("Authorization"));
    return header;
}

// Common way out for both exchanges: checks the destination, signs, registers and schedules. A
// refusal goes through failLater, so the caller has returned before listeners hear of it.
void MPOAuth1Center::send(const GBHTTPRequestPtr &request, bool withToken, Exchange exchange)
{
    // PLAINTEXT signing puts both secrets in the header: nothing goes out in the clear.
    if (!isSecureDestination(request->URL())) {
        failLater(ErrorFailed, request);
        return;
    }
    request->setValue(QStringLiteral("text/xml"), QStringLiteral("Content-Type"));
    request->setValue(QStringLiteral("Toolwright"), QStringLiteral("User-Agent"));
    if (buildAuthorizationHeader(request, withToken).isNull()) {
        failLater(ErrorFailed, request, UnsendableValueDescription);
        return;
    }
    setResponseData(QByteArray());
    // Registered before it is scheduled, because an answer to an unregistered request is ignored.
    // The address is copied into the entry, as a later sign-in attempt may overwrite the member.
    m_exchanges.insert(request.get(), { exchange, m_emailVerificationAddress });
    requestScheduler().scheduleRequest(request);
}

void MPOAuth1Center::failLater(qint64 code, const GBHTTPRequestPtr &request, const QString &description)
{
    // Collected now rather than in the delayed call, which then needs no request. Without a
    // request the details stay empty.
    const QVariantMap userInfo = request ? exchangeUserInfo(request, nullptr) : QVariantMap();
    performAfterDelay(std::chrono::milliseconds(0), [this, code, userInfo, description] {
        m_emailVerificationAddress.clear();
        notifyListeners(&MPOAuthCenterDelegate::OAuthCenterDidFailWithError, makeError(code, description, userInfo));
    });
}

QVariantMap MPOAuth1Center::exchangeUserInfo(const GBHTTPRequestPtr &request, const GBHTTPResponsePtr &response)
{
    QVariantMap userInfo;
    userInfo.insert(HTTPRequestErrorKey, QVariant::fromValue(request));
    if (response)
        userInfo.insert(HTTPResponseErrorKey, QVariant::fromValue(response));
    userInfo.insert(platform::ErrorFailingURLKey, request->URL());
    return userInfo;
}

void MPOAuth1Center::failExchange(const platform::ErrorPtr &error)
{
    m_emailVerificationAddress.clear();
    notifyListeners(&MPOAuthCenterDelegate::OAuthCenterDidFailWithError, error);
}

void MPOAuth1Center::requestSchedulerDidFinishLoadingRequest(GBRequestScheduler *, const GBHTTPRequestPtr &request,
    const GBHTTPResponsePtr &response, const platform::ErrorPtr &error)
{
    const auto found = m_exchanges.constFind(request.get());
    // Not one of this center's running exchanges, for instance because cancel dropped it: the
    // answer changes nothing.
    if (found == m_exchanges.constEnd())
        return;
    const Exchange exchange = found->kind;
    // A later exchange may have replaced the pending address meanwhile.
    const QString pending = found->emailAddress;
    // Kind and address are copied first, since erasing invalidates the iterator. The entry is gone
    // before listeners are told, so one that starts a new exchange does not meet it.
    m_exchanges.erase(found);
    // Each answer is read from its own response, never from a buffer another exchange shares.
    const QByteArray body = response ? response->body() : QByteArray();
    setResponseData(body);

    if (error) {
        platform::ErrorPtr mapped = OAuthErrorFromError(error, body);
        QVariantMap userInfo = mapped ? mapped->userInfo() : QVariantMap();
        // Inserted after the mapped error's own details, so request, response and URL replace
        // entries with the same keys; the original error then goes in as the underlying one.
        // Without a mapping the code is ErrorFailed.
        userInfo.insert(exchangeUserInfo(request, response));
        userInfo.insert(platform::Error::UnderlyingErrorKey, QVariant::fromValue(error));
        failExchange(makeError(mapped ? mapped->code() : ErrorFailed, QString(), userInfo));
        return;
    }

    MPOAuthTokenPtr token = MPOAuthToken::createWithData(body);
    // A token is sent back as it is: one that could not be is no valid token.
    if (token && !isHeaderValueSendable(token->token()))
        token = nullptr;
    if (exchange == Exchange::RequestToken) {
        if (!token) {
            failExchange(makeError(ErrorInvalidRequestToken, QStringLiteral("Invalid request token"),
                exchangeUserInfo(request, response)));
            return;
        }
        // The old sign-in ends before the new address and token are set, since signOut clears
        // both. Its keychain removals are queued first too, so the write below is not undone by
        // them. Listeners hear of the invalidation before the code is asked for.
        signOut();
        setEmailAddress(pending);
        setRequestToken(token);
        KRCredentialsStoreManager::sharedCredentialsStoreManager().setObjectInBackground(
            token->archivedData(), RequestTokenAccount);
        notifyListeners(&MPOAuthCenterDelegate::OAuthCenterRequiredVerificationCode);
        m_emailVerificationAddress.clear();
        return;
    }

    // The code has been used, whether or not the token turns out valid; later headers go without
    // oauth_verifier.
    setVerificationRequestSent(false);
    if (!token) {
        failExchange(
            makeError(ErrorInvalidToken, QStringLiteral("Invalid access token"), exchangeUserInfo(request, response)));
        return;
    }
    KRCredentialsStoreManager &store = KRCredentialsStoreManager::sharedCredentialsStoreManager();
    // The request token goes before the access token comes, so verificationNeededChanged is
    // emitted ahead of authorizedChanged.
    setRequestToken(nullptr);
    store.setObjectInBackground(QByteArray(), RequestTokenAccount);
    setAccessToken(token);
    store.setObjectInBackground(token->archivedData(), AccessTokenAccount);
    // The code has served its purpose; it is not kept once signed in.
    setVerificationCode(QString());
    notifyListeners(&MPOAuthCenterDelegate::OAuthCenterDidFinishAuthorization);
}

void MPOAuth1Center::setAccessToken(const MPOAuthTokenPtr &token)
{
    {
        std::lock_guard lock(m_tokensMutex);
        // Tokens are compared by pointer: a new object with the same content still counts as a
        // change and is signalled.
        if (token == m_accessToken)
            return;
        m_accessToken = token;
    }
    // Emitted after the lock is released, so a slot that calls accessToken() does not take
    // m_tokensMutex while this setter holds it.
    emit authorizedChanged();
}

void MPOAuth1Center::setRequestToken(const MPOAuthTokenPtr &token)
{
    {
        std::lock_guard lock(m_tokensMutex);
        if (token == m_requestToken)
            return;
        m_requestToken = token;
    }
    // Outside the lock for the same reason as in setAccessToken; here a slot is likely to ask
    // isVerificationNeeded, which locks too.
    emit verificationNeededChanged();
}

bool MPOAuth1Center::isVerificationRequestSent() const
{
    std::lock_guard lock(m_tokensMutex);
    return m_verificationRequestSent;
}

QString MPOAuth1Center::verificationCode() const
{
    std::lock_guard lock(m_tokensMutex);
    return m_verificationCode;
}

// Decides whether buildAuthorizationHeader adds the code as oauth_verifier.
void MPOAuth1Center::setVerificationRequestSent(bool sent)
{
    std::lock_guard lock(m_tokensMutex);
    m_verificationRequestSent = sent;
}

// Keeps the code in memory for the header and in the defaults, from which the constructor restores
// it after a restart.
void MPOAuth1Center::setVerificationCode(const QString &code)
{
    {
        std::lock_guard lock(m_tokensMutex);
        m_verificationCode = code;
    }
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    // A null string removes the stored code, as after a successful sign-in; an empty string that
    // is not null would be stored.
    if (code.isNull())
        defaults.removeObjectForKey(VerificationCodeDefaultsKey);
    else
        defaults.setObject(code, VerificationCodeDefaultsKey);
    defaults.synchronize();
}
