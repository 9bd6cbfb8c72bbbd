#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <mutex>
#include <optional>
#include <utility>

namespace platform {

// Where a server asks for credentials: host (lower case), port, scheme ("http" or "https") and
// the realm the server named.
struct URLProtectionSpace
{
    QString host;
    int port = 0;
    QString protocol;
    QString realm;

    bool operator==(const URLProtectionSpace &) const = default;
};

struct URLCredential
{
    QString user;
    QString password;
};

// The credentials offered when a server asks for them, one default per protection space. Held in
// memory for the life of the process only; nothing is written anywhere (a secret that must last
// belongs in the keychain). Thread-safe.
class URLCredentialStorage
{
public:
    static URLCredentialStorage &sharedCredentialStorage();

    std::optional<URLCredential> defaultCredential(const URLProtectionSpace &space) const;
    void setDefaultCredential(const URLCredential &credential, const URLProtectionSpace &space);
    void removeDefaultCredential(const URLProtectionSpace &space);

private:
    mutable std::mutex m_mutex;
    QList<std::pair<URLProtectionSpace, URLCredential>> m_credentials;
};

} // namespace platform
