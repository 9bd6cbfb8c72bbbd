/*
 * Keeps the keychain's items in one encrypted file, read and written whole, with a random key in a
 * second file. Saving passes the list through encode, encrypt and writePrivateFile; loading goes
 * back through readSmallFile, decrypt and decode. Both get the key from readKey, which makes a
 * missing one for save but not for load. The code holds no items or key between calls, so each
 * call starts again from the files. Content that is too large, damaged or without its key gives
 * errSecDecode, while a failed write or encryption gives errSecIO.
 */
#include "FileKeychainBackend.h"

#include "StandardPaths.h"

#include <QtCore/QCborArray>
#include <QtCore/QCborMap>
#include <QtCore/QCborValue>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Starts each store and is also authenticated by the cipher, so changing it makes existing stores
// unreadable. The explicit length keeps the zero bytes, at which a C string would end.
const QByteArray Magic("ORVKC\x00\x01\x00", 8);
constexpr int KeySize = 32;
constexpr int NonceSize = 12;
constexpr int TagSize = 16;
constexpr qint64 MaxStoreSize = 16 * 1024 * 1024;

// Wipes a buffer that held a key or plaintext before it goes.
struct Wiped
{
    QByteArray bytes;
    ~Wiped()
    {
        // data() detaches a buffer that is still shared, so the wipe hits this object's own copy
        // and leaves other holders' bytes intact. readKey relies on this when it hands out the key
        // it has just made.
        if (!bytes.isEmpty())
            OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
    }
};

bool writeAll(int fd, const QByteArray &data)
{
    const char *p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        // A write may take fewer bytes than asked: if 60 of 100 are taken, the next round offers
        // the remaining 40. An interrupted call is repeated from the same place.
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// Writes the file through a private temporary beside it and renames it into place.
bool writePrivateFile(const QString &path, const QByteArray &data)
{
    const QByteArray target = QFile::encodeName(path);
    // mkstemp replaces the X's in this buffer with the name it chose. Being in the target's folder
    // keeps the rename within one file system, where it replaces the old file in one step.
    QByteArray temporary = target + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    // The data is flushed before the rename, so that after a crash the final name does not stand
    // for contents that never reached the disk.
    const bool written = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && writeAll(fd, data) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    // Up to a successful rename the old file is untouched, so a failure costs only the temporary.
    if (!written || !closed || ::rename(temporary.constData(), target.constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

// Reads a small regular file; nullopt when it does not exist, an error status when unreadable.
OSStatus readSmallFile(const QString &path, qint64 limit, std::optional<QByteArray> *out)
{
    QFileInfo info(path);
    if (!info.exists()) {
        out->reset();
        return errSecSuccess;
    }
    if (!info.isFile() || info.size() > limit)
        return errSecDecode;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return errSecIO;
    *out = file.read(limit + 1);
    // One byte beyond the limit is requested so that a file that grew after the size check is
    // noticed: with a limit of 32, getting 33 bytes gives errSecDecode.
    return (*out)->size() > limit ? errSecDecode : errSecSuccess;
}

bool ensureFolder(const QString &path)
{
    return StandardPaths::makePrivateDirectory(QFileInfo(path).absolutePath());
}

// Writes an array of maps, each with the item's attributes as text and its data as bytes. An empty
// list still gives a one-byte array, so the plaintext is not empty.
QByteArray encode(const QList<KeychainBackend::Item> &items)
{
    QCborArray array;
    for (const auto &item : items) {
        QCborMap attributes;
        for (auto it = item.attributes.constBegin(); it != item.attributes.constEnd(); ++it)
            attributes.insert(it.key(), it.value().toString());
        QCborMap entry;
        entry.insert(QStringLiteral("attributes"), attributes);
        entry.insert(QStringLiteral("data"), item.data);
        array.append(entry);
    }
    return QCborValue(array).toCbor();
}

// One malformed entry fails the whole decoding. The list may by then hold the entries before it,
// so the result counts only when this returns true.
bool decode(const QByteArray &bytes, QList<KeychainBackend::Item> *items)
{
    QCborParserError error;
    const QCborValue root = QCborValue::fromCbor(bytes, &error);
    if (error.error != QCborError::NoError || !root.isArray())
        return false;
    items->clear();
    for (const QCborValue &value : root.toArray()) {
        const QCborValue attributes = value[QStringLiteral("attributes")];
        const QCborValue data = value[QStringLiteral("data")];
        if (!attributes.isMap() || !data.isByteArray())
            return false;
        KeychainBackend::Item item;
        // Attributes are picked by the known keys; one stored under another key, or not as a
        // string, is left out without an error.
        for (const QString &key : keychainAttributeKeys()) {
            const QCborValue attribute = attributes[key];
            if (attribute.isString())
                item.attributes.insert(key, attribute.toString());
        }
        item.data = data.toByteArray();
        items->append(item);
    }
    return true;
}

bool encrypt(const QByteArray &key, const QByteArray &plaintext, QByteArray *out)
{
    // GCM must not use a nonce twice with the same key, so each save draws a new one and stores it
    // with the data.
    QByteArray nonce(NonceSize, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(nonce.data()), NonceSize) != 1)
        return false;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!ctx)
        return false;
    QByteArray ciphertext(plaintext.size(), Qt::Uninitialized);
    QByteArray tag(TagSize, Qt::Uninitialized);
    int length = 0;
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *n = reinterpret_cast<const unsigned char *>(nonce.constData());
    // The order matters: the cipher is chosen first, then the nonce length, then key and nonce are
    // set. The update without an output buffer feeds Magic in as authenticated but unencrypted
    // data. The tag can be fetched only after the final step.
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) != 1
        || EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, k, n) != 1
        || EVP_EncryptUpdate(ctx.get(), nullptr, &length, reinterpret_cast<const unsigned char *>(Magic.constData()),
               int(Magic.size()))
            != 1
        || EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(ciphertext.data()), &length,
               reinterpret_cast<const unsigned char *>(plaintext.constData()), int(plaintext.size()))
            != 1
        || EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(ciphertext.data()) + length, &length) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TagSize, tag.data()) != 1)
        return false;
    *out = Magic + nonce + ciphertext + tag;
    return true;
}

bool decrypt(const QByteArray &key, const QByteArray &stored, QByteArray *plaintext)
{
    // The shortest valid store is 8 + 12 + 16 = 36 bytes, which keeps the ciphertext length below
    // from going negative. A store of 136 bytes has its ciphertext at offset 20, 100 bytes long.
    if (stored.size() < Magic.size() + NonceSize + TagSize || !stored.startsWith(Magic))
        return false;
    const QByteArray nonce = stored.mid(Magic.size(), NonceSize);
    const QByteArray tag = stored.right(TagSize);
    const QByteArray ciphertext
        = stored.mid(Magic.size() + NonceSize, stored.size() - Magic.size() - NonceSize - TagSize);
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!ctx)
        return false;
    QByteArray out(ciphertext.size(), Qt::Uninitialized);
    int length = 0;
    QByteArray tagCopy = tag;
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *n = reinterpret_cast<const unsigned char *>(nonce.constData());
    // Mirrors encrypt, Magic included. The expected tag is set before the final step, which
    // compares it and fails if the key, nonce, header or ciphertext differ.
    const bool ok = EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) == 1
        && EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, k, n) == 1
        && EVP_DecryptUpdate(ctx.get(), nullptr, &length, reinterpret_cast<const unsigned char *>(Magic.constData()),
               int(Magic.size()))
            == 1
        && EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &length,
               reinterpret_cast<const unsigned char *>(ciphertext.constData()), int(ciphertext.size()))
            == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TagSize, tagCopy.data()) == 1
        && EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(out.data()) + length, &length) == 1;
    if (!ok) {
        // The update has already written plaintext before the tag is checked, so unverified output
        // is wiped and the caller's buffer stays as it was.
        OPENSSL_cleanse(out.data(), size_t(out.size()));
        return false;
    }
    *plaintext = out;
    return true;
}

} // namespace

FileKeychainBackend::FileKeychainBackend()
    : FileKeychainBackend(StandardPaths::applicationSupportDirectory() + QStringLiteral("/keychain/items.store"),
        StandardPaths::applicationSupportDirectory() + QStringLiteral("/keychain/items.key"))
{ }

FileKeychainBackend::FileKeychainBackend(QString storePath, QString keyPath)
    : m_storePath(std::move(storePath))
    , m_keyPath(std::move(keyPath))
{ }

// Reads the key, or with create set makes and stores one if the file is missing. An existing file
// of the wrong size is an error in both cases and is not replaced, as the store may depend on it.
OSStatus FileKeychainBackend::readKey(QByteArray *key, bool create)
{
    std::optional<QByteArray> stored;
    const OSStatus status = readSmallFile(m_keyPath, KeySize, &stored);
    if (status != errSecSuccess)
        return status;
    if (stored) {
        if (stored->size() != KeySize)
            return errSecDecode;
        *key = *stored;
        return errSecSuccess;
    }
    if (!create)
        return errSecItemNotFound;
    if (!ensureFolder(m_keyPath))
        return errSecIO;
    Wiped fresh { QByteArray(KeySize, Qt::Uninitialized) };
    if (RAND_bytes(reinterpret_cast<unsigned char *>(fresh.bytes.data()), KeySize) != 1)
        return errSecIO;
    // O_EXCL makes this fail if the file has appeared since the read above, so a key another
    // process just wrote is not overwritten.
    const int fd = ::open(QFile::encodeName(m_keyPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return errSecIO;
    const bool ok = writeAll(fd, fresh.bytes) && ::fsync(fd) == 0;
    // close comes first in the condition so that it runs even after a failed write. The partial
    // file is removed, since a key of the wrong length would make later reads fail.
    if (::close(fd) != 0 || !ok) {
        ::unlink(QFile::encodeName(m_keyPath).constData());
        return errSecIO;
    }
    *key = fresh.bytes;
    return errSecSuccess;
}

OSStatus FileKeychainBackend::load(QList<Item> *items)
{
    items->clear();
    std::optional<QByteArray> stored;
    OSStatus status = readSmallFile(m_storePath, MaxStoreSize, &stored);
    if (status != errSecSuccess)
        return status;
    // No store yet means an empty keychain, not an error, and the key is not looked for.
    if (!stored)
        return errSecSuccess;
    Wiped key;
    status = readKey(&key.bytes, false);
    if (status == errSecItemNotFound)
        return errSecDecode; // a store without its key cannot be read, and must not be replaced
    if (status != errSecSuccess)
        return status;
    Wiped plaintext;
    if (!decrypt(key.bytes, *stored, &plaintext.bytes) || !decode(plaintext.bytes, items))
        return errSecDecode;
    return errSecSuccess;
}

// Replaces the whole store, so the list must be complete: items not in it are gone afterwards.
OSStatus FileKeychainBackend::save(const QList<Item> &items)
{
    if (!ensureFolder(m_storePath))
        return errSecIO;
    Wiped key;
    // The key is on disk before the store that needs it. Stopping between the two leaves a key
    // without a new store, which a first load reads as empty; the other order could leave a store
    // nobody can decrypt.
    const OSStatus status = readKey(&key.bytes, true);
    if (status != errSecSuccess)
        return status;
    Wiped plaintext { encode(items) };
    QByteArray sealed;
    if (!encrypt(key.bytes, plaintext.bytes, &sealed))
        return errSecIO;
    return writePrivateFile(m_storePath, sealed) ? errSecSuccess : errSecIO;
}

} // namespace platform
