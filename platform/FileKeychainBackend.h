#pragma once

#include "Keychain.h"

namespace platform {

// Keychain items in one file encrypted with AES-256-GCM. The 256-bit key lives in a file of its
// own; both files are readable by their owner only (0600) inside private folders. The key is
// made on the first write; a store that exists without its key, or fails authentication, is
// never overwritten: reads and writes then fail with errSecDecode.
class FileKeychainBackend : public ItemListKeychainBackend
{
public:
    // Files in the application support folder.
    FileKeychainBackend();
    FileKeychainBackend(QString storePath, QString keyPath);

    const QString &storePath() const { return m_storePath; }
    const QString &keyPath() const { return m_keyPath; }

protected:
    OSStatus load(QList<Item> *items) override;
    OSStatus save(const QList<Item> &items) override;

private:
    OSStatus readKey(QByteArray *key, bool create);

    QString m_storePath;
    QString m_keyPath;
};

} // namespace platform
