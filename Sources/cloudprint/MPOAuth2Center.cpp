/*
 * Loads two stored token strings at construction and, when a sign-in is ended, blanks them in
 * memory and in the credentials store before listeners are told. The constructor calls load()
 * first because the keychain items must be registered before the store is read.
 */
#include "MPOAuth2Center.h"

#include "foundation/KRCredentialsStoreManager.h"
#include "platform/UserDefaults.h"

#include <mutex>

void MPOAuth2Center::load()
{
    static std::once_flag once;
    std::call_once(once, [] {
        KRCredentialsStoreManager &store = KRCredentialsStoreManager::sharedCredentialsStoreManager();
        store.registerKeychainItem(KRKeychainItemWrapper::createWithAccount(AccessTokenAccount));
        store.registerKeychainItem(KRKeychainItemWrapper::createWithAccount(RefreshTokenAccount));
    });
}

MPOAuth2Center::MPOAuth2Center()
{
    load();
    const KRCredentialsStoreManager &store = KRCredentialsStoreManager::sharedCredentialsStoreManager();
    m_accessToken = store.stringForKey(AccessTokenAccount);
    m_refreshToken = store.stringForKey(RefreshTokenAccount);
}

MPOAuth2Center::~MPOAuth2Center() = default;

void MPOAuth2Center::endSignIn(bool keepEmailAddress)
{
    KRCredentialsStoreManager &store = KRCredentialsStoreManager::sharedCredentialsStoreManager();
    m_accessToken.clear();
    store.setObject(QByteArray(), AccessTokenAccount);
    // The access token entry is overwritten even if none was loaded, while the refresh token entry
    // is written only when this object holds a refresh token.
    if (!m_refreshToken.isEmpty()) {
        m_refreshToken.clear();
        store.setObject(QByteArray(), RefreshTokenAccount);
    }
    if (!keepEmailAddress)
        setEmailAddress(QString());
    notifyListeners(&MPOAuthCenterDelegate::OAuthCenterDidFinishInvalidation);
}
