/*
 * Keeps a user's Drive authorisation in the credentials store as one string per keychain item,
 * written like a URL query with a refresh token and an e-mail address. Loading rebuilds an object
 * from that string, and the flow's tokens handler writes it again once the object has an item
 * name. Store accesses here register the item first.
 */
#include "GoogleDriveAuthorization.h"

#include "foundation/KRCredentialsStoreManager.h"

#include <QtCore/QSet>
#include <QtCore/QUrlQuery>

namespace {

const QString driveKeychainRefreshToken = QStringLiteral("refresh_token");
const QString driveKeychainEmail = QStringLiteral("email");

} // namespace

GoogleDriveAuthorization::GoogleDriveAuthorization(platform::OAuth2CodeFlow::Settings settings)
    : m_flow(std::move(settings))
{
    // The handler can hold a plain this: the flow is a member, and the object can be neither
    // copied nor moved.
    m_flow.setTokensHandler([this] {
        if (!m_keychainItemName.isEmpty())
            saveToKeychain(m_keychainItemName, *this);
    });
}

void GoogleDriveAuthorization::registerKeychainItem(const QString &name)
{
    // Shared by the whole process, so a name is registered with the store once, however many
    // objects use it.
    static QSet<QString> registered;
    if (name.isEmpty() || registered.contains(name))
        return;
    registered.insert(name);
    KRCredentialsStoreManager::sharedCredentialsStoreManager().registerKeychainItem(
        KRKeychainItemWrapper::createWithAccount(name));
}

GoogleDriveAuthorizationPtr GoogleDriveAuthorization::authorizationFromKeychain(
    const QString &name, const platform::OAuth2CodeFlow::Settings &settings)
{
    registerKeychainItem(name);
    const QString kept = KRCredentialsStoreManager::sharedCredentialsStoreManager().stringForKey(name);
    if (kept.isEmpty())
        return nullptr;
    const QUrlQuery fields(kept);
    const QString refreshToken = fields.queryItemValue(driveKeychainRefreshToken, QUrl::FullyDecoded);
    if (refreshToken.isEmpty())
        return nullptr;
    auto authorization = std::make_shared<GoogleDriveAuthorization>(settings);
    authorization->flow().setRefreshToken(refreshToken);
    authorization->setUserEmail(fields.queryItemValue(driveKeychainEmail, QUrl::FullyDecoded));
    // Named last: while the name is empty the tokens handler saves nothing, so no half-filled
    // record can be written.
    authorization->setKeychainItemName(name);
    return authorization;
}

bool GoogleDriveAuthorization::saveToKeychain(const QString &name, const GoogleDriveAuthorization &authorization)
{
    registerKeychainItem(name);
    // Only the refresh token is kept: an access token is short-lived and got again from it.
    QUrlQuery fields;
    // Encoded by hand because QUrlQuery reads percent sequences as escapes: a token a%26b is
    // stored as a%2526b and read back unchanged, where unencoded it would return as a&b.
    fields.addQueryItem(
        driveKeychainRefreshToken, QString::fromLatin1(QUrl::toPercentEncoding(authorization.flow().refreshToken())));
    fields.addQueryItem(driveKeychainEmail, QString::fromLatin1(QUrl::toPercentEncoding(authorization.userEmail())));
    return KRCredentialsStoreManager::sharedCredentialsStoreManager().setString(
        fields.toString(QUrl::FullyEncoded), name);
}

bool GoogleDriveAuthorization::removeFromKeychain(const QString &name)
{
    registerKeychainItem(name);
    return KRCredentialsStoreManager::sharedCredentialsStoreManager().setObject({}, name);
}
