#pragma once

#include "Keychain.h"

namespace platform {

// Keychain items in the desktop's Secret Service (through libsecret), each item's attributes
// stored as the item's lookup attributes, so the service's own tools find them by "service" and
// "account". Calls block until the service answers.
class SecretServiceKeychainBackend : public KeychainBackend
{
public:
    // Whether the session bus has a Secret Service running or ready to start.
    static bool isAvailable();

    OSStatus search(const QVariantMap &match, QList<Item> *items) override;
    OSStatus add(const Item &item) override;
    OSStatus update(
        const QVariantMap &match, const QVariantMap &attributes, const std::optional<QByteArray> &data) override;
    OSStatus remove(const QVariantMap &match) override;
};

} // namespace platform
