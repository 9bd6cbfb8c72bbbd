/*
 * Finds, replaces and removes entries of one list by linear search under a mutex. Each of these
 * operations first passes the caller's space through the same helper, so stored keys are already
 * lower case and plain equality matches them.
 */
#include "URLCredentialStorage.h"

namespace platform {
namespace {

// Host names and schemes compare without regard to case.
URLProtectionSpace credentialStorageKey(URLProtectionSpace space)
{
    // The realm keeps its case: "Example.org" and "example.org" share an entry, while realms "A"
    // and "a" do not.
    space.host = space.host.toLower();
    space.protocol = space.protocol.toLower();
    return space;
}

} // namespace

URLCredentialStorage &URLCredentialStorage::sharedCredentialStorage()
{
    static URLCredentialStorage storage;
    return storage;
}

std::optional<URLCredential> URLCredentialStorage::defaultCredential(const URLProtectionSpace &space) const
{
    const URLProtectionSpace key = credentialStorageKey(space);
    std::lock_guard lock(m_mutex);
    for (const auto &[stored, credential] : m_credentials) {
        if (stored == key)
            return credential;
    }
    return std::nullopt;
}

void URLCredentialStorage::setDefaultCredential(const URLCredential &credential, const URLProtectionSpace &space)
{
    const URLProtectionSpace key = credentialStorageKey(space);
    std::lock_guard lock(m_mutex);
    for (auto &[stored, existing] : m_credentials) {
        if (stored == key) {
            // Overwriting in place keeps one entry per key, so the lookup may stop at its first
            // match.
            existing = credential;
            return;
        }
    }
    m_credentials.append({ key, credential });
}

void URLCredentialStorage::removeDefaultCredential(const URLProtectionSpace &space)
{
    const URLProtectionSpace key = credentialStorageKey(space);
    std::lock_guard lock(m_mutex);
    m_credentials.removeIf([&key](const auto &entry) { return entry.first == key; });
}

} // namespace platform
