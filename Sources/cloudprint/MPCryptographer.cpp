#include "MPCryptographer.h"

#include "platform/Dispatch.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <QtCore/QPromise>

#include <atomic>
#include <memory>
#include <mutex>

#include <unistd.h>

namespace {

// DES lives in OpenSSL's legacy provider. It is loaded into a library context of its own so the
// rest of the process keeps the default set of algorithms.
struct MPCryptographerLibraryContext
{
    OSSL_LIB_CTX *context = nullptr;
    OSSL_PROVIDER *legacy = nullptr;
    OSSL_PROVIDER *base = nullptr;
    EVP_CIPHER *cipher = nullptr;

    MPCryptographerLibraryContext()
    {
        context = OSSL_LIB_CTX_new();
        if (!context)
            return;
        legacy = OSSL_PROVIDER_load(context, "legacy");
        base = OSSL_PROVIDER_load(context, "default");
        if (legacy && base)
            cipher = EVP_CIPHER_fetch(context, "DES-ECB", nullptr);
    }
    ~MPCryptographerLibraryContext()
    {
        EVP_CIPHER_free(cipher);
        if (base)
            OSSL_PROVIDER_unload(base);
        if (legacy)
            OSSL_PROVIDER_unload(legacy);
        OSSL_LIB_CTX_free(context);
    }
};

const EVP_CIPHER *mpCryptographerDESCipher()
{
    static MPCryptographerLibraryContext libraryContext;
    return libraryContext.cipher;
}

struct MPCryptographerCipherContextFree
{
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};

} // namespace

QByteArray MPCryptographer::createDESKeyWithKey(const QByteArray &key)
{
    if (key.size() < 8)
        return {};
    quint64 bits = 0;
    for (int i = 0; i < 7; ++i)
        bits = (bits << 8) | static_cast<quint8>(key.at(i));
    QByteArray desKey(8, '\0');
    for (int i = 0; i < 8; ++i)
        desKey[i] = static_cast<char>(((bits >> (49 - 7 * i)) & 0x7f) << 1);
    return desKey;
}

namespace {

// Where the load stands: still queued, run by the worker, or given up at the process's end.
enum PreparationState { Queued, Running, GivenUp };

struct MPCryptographerPreparation
{
    QFuture<void> loaded;
    std::shared_ptr<std::atomic<int>> state;
    pid_t owner = ::getpid();

    void finish()
    {
        // A forked child has no such load to wait for.
        if (!state || owner != ::getpid())
            return;
        int expected = Queued;
        if (state->compare_exchange_strong(expected, GivenUp) || expected == GivenUp)
            return;
        loaded.waitForFinished();
    }
    ~MPCryptographerPreparation() { finish(); }
};

// Set once the preparation stands, so that ending it never makes it (made late, it would end after
// the crypto library).
constinit std::atomic<bool> mpCryptographerPrepared = false;

MPCryptographerPreparation &mpCryptographerPreparation()
{
    static MPCryptographerPreparation preparation;
    mpCryptographerPrepared = true;
    return preparation;
}

} // namespace

QFuture<void> MPCryptographer::prepareInBackground()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The crypto library's exit handler is registered at its first real initialisation: made
        // before the preparation below, it runs after the preparation's end, so the process never
        // tears the library down under a cipher still being loaded.
        OPENSSL_init_crypto(OPENSSL_INIT_ADD_ALL_CIPHERS | OPENSSL_INIT_ADD_ALL_DIGESTS, nullptr);
        MPCryptographerPreparation &preparation = mpCryptographerPreparation();
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        auto state = std::make_shared<std::atomic<int>>(Queued);
        preparation.loaded = promise->future();
        preparation.state = state;
        // On the shared queue, not a thread of its own nor Qt's global pool (which the interface
        // thread's painting waits on).
        platform::Dispatch::async([promise, state] {
            int expected = Queued;
            if (state->compare_exchange_strong(expected, Running))
                mpCryptographerDESCipher();
            promise->finish();
        });
    });
    return mpCryptographerPreparation().loaded;
}

void MPCryptographer::finishPreparation()
{
    if (mpCryptographerPrepared)
        mpCryptographerPreparation().finish();
}

QByteArray MPCryptographer::encryptData(const QByteArray &data, const QByteArray &key)
{
    return crypt(true, data, key);
}

QByteArray MPCryptographer::decryptData(const QByteArray &data, const QByteArray &key)
{
    return crypt(false, data, key);
}

QByteArray MPCryptographer::crypt(bool encrypt, const QByteArray &data, const QByteArray &key)
{
    if (data.isEmpty())
        return {};
    QByteArray desKey = createDESKeyWithKey(key);
    if (desKey.isEmpty())
        return {};
    const EVP_CIPHER *cipher = mpCryptographerDESCipher();
    if (!cipher)
        return {};
    // Padding adds at most one block; anything that cannot fit the output limit is refused.
    if (data.size() > MaxOutputLength + (encrypt ? 0 : 8))
        return {};
    std::unique_ptr<EVP_CIPHER_CTX, MPCryptographerCipherContextFree> context(EVP_CIPHER_CTX_new());
    QByteArray output(data.size() + 16, '\0');
    int written = 0;
    int finalWritten = 0;
    const bool ok = context
        && EVP_CipherInit_ex2(context.get(), cipher, reinterpret_cast<const unsigned char *>(desKey.constData()),
               nullptr, encrypt ? 1 : 0, nullptr)
            == 1
        && EVP_CIPHER_CTX_set_padding(context.get(), 1) == 1
        && EVP_CipherUpdate(context.get(), reinterpret_cast<unsigned char *>(output.data()), &written,
               reinterpret_cast<const unsigned char *>(data.constData()), static_cast<int>(data.size()))
            == 1
        && EVP_CipherFinal_ex(context.get(), reinterpret_cast<unsigned char *>(output.data()) + written, &finalWritten)
            == 1;
    desKey.fill('\0');
    if (!ok) {
        output.fill('\0');
        return {};
    }
    output.truncate(written + finalWritten);
    if (output.size() > MaxOutputLength) {
        output.fill('\0');
        return {};
    }
    return output;
}
