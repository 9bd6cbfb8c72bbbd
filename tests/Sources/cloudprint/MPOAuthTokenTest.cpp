/*
 * Checks how an OAuth token is read from a response body, sealed into an archive and turned into a
 * PLAINTEXT signature, along with the DES sealing underneath and the settings that supply the
 * endpoints. The cipher tests hand a key straight to MPCryptographer, while the archive, signature
 * and endpoint tests first call oauthtest::prepare(), which registers the sealing key and the
 * service's settings in the process-wide defaults. Those defaults outlive a single test, so a test
 * that changes them has to put them back.
 */
#include "MPOAuthToken.h"
#include "MPCryptographer.h"
#include "MPOAuthPlainSignatureProvider.h"
#include "MPOAuthServiceProvider.h"
#include "OAuthTestSupport.h"

#include "BackgroundQueueHold.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace {

// A token comes back only if both values end up non-empty. A piece with a second equals sign is
// dropped whole, so "d=f" leaves the secret missing instead of setting it to "d".
TEST(MPOAuthToken, ParsesResponseBodies)
{
    struct Case
    {
        const char *name;
        QByteArray body;
        const char *token; // null: no token
        const char *secret;
    };
    const QList<Case> cases = {
        { "token first", "oauth_token=abc&oauth_token_secret=def", "abc", "def" },
        { "secret first", "oauth_token_secret=def&oauth_token=abc", "abc", "def" },
        { "other names ignored", "x=1&oauth_token=abc&oauth_callback_confirmed=true&oauth_token_secret=def", "abc",
            "def" },
        { "later piece replaces", "oauth_token=a&oauth_token=b&oauth_token_secret=s", "b", "s" },
        { "escaped slash decoded", "oauth_token=a%2Fb&oauth_token_secret=c%2fd", "a/b", "c/d" },
        { "empty secret", "oauth_token=abc&oauth_token_secret=", nullptr, nullptr },
        { "no secret", "oauth_token=abc", nullptr, nullptr },
        { "two equals signs ignored", "oauth_token=abc&oauth_token_secret=d=f", nullptr, nullptr },
        { "invalid escape counts as empty", "oauth_token=abc&oauth_token_secret=%zz", nullptr, nullptr },
        { "not UTF-8", "oauth_token=ab\xff&oauth_token_secret=def", nullptr, nullptr },
        { "empty body", "", nullptr, nullptr },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const MPOAuthTokenPtr token = MPOAuthToken::createWithData(c.body);
        // A null token in the table means the whole body must be refused; a half-filled token
        // object would fail here.
        if (!c.token) {
            EXPECT_EQ(token, nullptr);
            continue;
        }
        ASSERT_NE(token, nullptr);
        EXPECT_EQ(token->token(), QString::fromUtf8(c.token));
        EXPECT_EQ(token->secret(), QString::fromUtf8(c.secret));
        // Holds even for the body that carries oauth_callback_confirmed=true: parsing does not
        // take the flag over from the response.
        EXPECT_FALSE(token->isCallbackConfirmed());
    }
}

// The first seven key bytes are read as one run of 56 bits and cut into eight groups of seven, so
// input and output bytes do not line up: the lowest bit of the first key byte becomes the top bit
// of the second output byte. Bit 0, the parity position in DES, is left clear.
TEST(MPCryptographer, DESKeySpreadsFiftySixBitsOverEightBytes)
{
    // Seven bytes would hold the 56 bits, yet the key is refused: eight are required although the
    // last does not enter the result.
    EXPECT_TRUE(MPCryptographer::createDESKeyWithKey("1234567").isEmpty());
    // All ones: every byte has bits 7..1 set and bit 0 clear; the eighth byte is not used.
    EXPECT_EQ(MPCryptographer::createDESKeyWithKey(QByteArray(7, '\xff') + 'x').toHex(), "fefefefefefefefe");
    // 0x80 then zeros: only the first bit of the 56.
    EXPECT_EQ(MPCryptographer::createDESKeyWithKey(QByteArray("\x80\0\0\0\0\0\0\0", 8)).toHex(), "8000000000000000");
    // 0x01 in the seventh byte is the last of the 56 bits: bit 1 of the eighth key byte.
    EXPECT_EQ(MPCryptographer::createDESKeyWithKey(QByteArray("\0\0\0\0\0\0\x01\0", 8)).toHex(), "0000000000000002");
}

// Compares with an independent implementation, since a round trip alone would also pass if both
// directions shared the same mistake.
TEST(MPCryptographer, SealsLikeOpenSSLSingleDESECB)
{
    if (!testsupport::haveProgram(QStringLiteral("openssl")))
        GTEST_SKIP() << "openssl is not installed";
    const QList<QByteArray> keys = { oauthtest::SealingKey, QByteArray("Orvio-13"), QByteArray(8, '\xff') };
    // The lengths sit around the 8-byte block: 1 and 6 bytes get filled up, while 8, 16 and 1016
    // are whole blocks and gain a full block of padding, so 8 bytes seal to 16 and 1016 to 1024.
    const QList<QByteArray> inputs = { "a", "12345678", "exactly-16-bytes", QByteArray(1016, 'z'), "t\xc3\xb6ken" };
    for (const QByteArray &key : keys) {
        // The command's -K option takes the DES key itself, so it must be given the spread form;
        // encryptData below takes the unspread key and spreads it on its own.
        const QByteArray desKey = MPCryptographer::createDESKeyWithKey(key).toHex();
        for (const QByteArray &input : inputs) {
            SCOPED_TRACE((key.toHex() + " / " + QByteArray::number(input.size())).constData());
            // OpenSSL 3 keeps single DES in its legacy provider, and naming one provider stops the
            // default one from loading by itself, so both are named.
            const testsupport::ProcessResult reference = testsupport::runProcess(QStringLiteral("openssl"),
                { QStringLiteral("enc"), QStringLiteral("-des-ecb"), QStringLiteral("-provider"),
                    QStringLiteral("legacy"), QStringLiteral("-provider"), QStringLiteral("default"),
                    QStringLiteral("-nosalt"), QStringLiteral("-K"), QString::fromLatin1(desKey) },
                input);
            ASSERT_TRUE(reference.ok) << reference.err.constData();
            const QByteArray sealed = MPCryptographer::encryptData(input, key);
            EXPECT_EQ(sealed.toHex(), reference.out.toHex());
            EXPECT_EQ(MPCryptographer::decryptData(sealed, key), input);
        }
    }
}

TEST(MPCryptographer, RefusesWhatItCannotSeal)
{
    const QByteArray key = oauthtest::SealingKey;
    EXPECT_TRUE(MPCryptographer::encryptData({}, key).isEmpty());
    // Five bytes are too short for a key, and the result is the same empty array as for empty
    // data, so a caller cannot tell the two failures apart.
    EXPECT_TRUE(MPCryptographer::encryptData("data", "short").isEmpty());
    // Up to 1023 bytes seal to 1024; 1024 would need a whole block of padding more.
    EXPECT_EQ(MPCryptographer::encryptData(QByteArray(1023, 'a'), key).size(), 1024);
    EXPECT_TRUE(MPCryptographer::encryptData(QByteArray(1024, 'a'), key).isEmpty());
    // Unsealing with another key fails on the padding (or gives other bytes), never the input.
    const QByteArray sealed = MPCryptographer::encryptData("secret", key);
    EXPECT_NE(MPCryptographer::decryptData(sealed, "otherkey"), QByteArray("secret"));
    // Sealed data comes in whole 8-byte blocks; a 5-byte remainder is refused.
    EXPECT_TRUE(MPCryptographer::decryptData(sealed.left(5), key).isEmpty());
}

// As the process ends, the cipher's load may still wait behind shared-queue work that waits for the
// ending thread: the end gives it up rather than wait, and sealing still works (the cipher then
// loads when first used).
TEST(MPCryptographer, TheProcessEndGivesUpALoadStillQueued)
{
    // Keeps the shared queue busy, so the load requested next cannot start before release().
    testsupport::BackgroundQueueHold hold;
    QFuture<void> loaded = MPCryptographer::prepareInBackground();
    // Runs on a thread of its own so that a finishPreparation() that blocks shows up as a timeout
    // instead of hanging the test.
    std::future<void> finished = std::async(std::launch::async, [] { MPCryptographer::finishPreparation(); });
    // Must not become an ASSERT: returning here would destroy the future first, whose destructor
    // waits for the async call while the queue is still held.
    EXPECT_EQ(finished.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    hold.release();
    finished.wait();
    loaded.waitForFinished();
    const QByteArray sealed = MPCryptographer::encryptData("secret", oauthtest::SealingKey);
    EXPECT_FALSE(sealed.isEmpty());
    EXPECT_EQ(MPCryptographer::decryptData(sealed, oauthtest::SealingKey), QByteArray("secret"));
}

// The archive must give both values back while showing neither in plain text, and it comes out
// empty when either value cannot be sealed.
TEST(MPOAuthToken, ArchivesSealedAndRefusesOverlongValues)
{
    // Registers the sealing key that archiving needs.
    oauthtest::prepare();
    const MPOAuthToken token(QStringLiteral("the-token"), QStringLiteral("the-secret"));
    const QByteArray archive = token.archivedData();
    ASSERT_FALSE(archive.isEmpty());
    EXPECT_FALSE(archive.contains("the-token"));
    EXPECT_FALSE(archive.contains("the-secret"));
    const MPOAuthTokenPtr back = MPOAuthToken::unarchive(archive);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->token(), token.token());
    EXPECT_EQ(back->secret(), token.secret());

    // 1024 ASCII characters make 1024 bytes of UTF-8, one more than encryptData accepts. Token and
    // secret are tried separately, so that a limit on just one of them would be noticed.
    EXPECT_TRUE(MPOAuthToken(QString(1024, QLatin1Char('t')), QStringLiteral("s")).archivedData().isEmpty());
    EXPECT_TRUE(MPOAuthToken(QStringLiteral("t"), QString(1024, QLatin1Char('s'))).archivedData().isEmpty());
    EXPECT_EQ(MPOAuthToken::unarchive("not an archive"), nullptr);
    EXPECT_EQ(MPOAuthToken::unarchive({}), nullptr);
}

// The signature is the consumer secret, an ampersand and the token secret, with the joined text
// escaped once more; that is why the ampersand appears as %26.
TEST(MPOAuthSignatureProvider, PlaintextJoinsEscapedSecrets)
{
    oauthtest::prepare();
    const auto consumer = std::make_shared<MPOAuthConsumer>(QStringLiteral("key"), QStringLiteral("consumersecret"));
    const MPOAuthSignatureProviderPtr provider
        = MPOAuthSignatureProvider::signatureProviderForConsumer(consumer, nullptr, QStringLiteral("PLAINTEXT"));
    ASSERT_NE(provider, nullptr);
    // Without a token the part after the ampersand is empty, but the ampersand stays.
    EXPECT_EQ(provider->signature(), QStringLiteral("consumersecret%26"));
    provider->setToken(std::make_shared<MPOAuthToken>(QStringLiteral("t"), QStringLiteral("tokensecret")));
    EXPECT_EQ(provider->signature(), QStringLiteral("consumersecret%26tokensecret"));
    // Reserved characters of a secret are escaped once alone and once more with the whole.
    provider->setToken(std::make_shared<MPOAuthToken>(QStringLiteral("t"), QStringLiteral("a&b")));
    // "a&b" first becomes "a%26b"; escaping the whole then turns its percent sign into %25, which
    // gives "a%2526b".
    EXPECT_EQ(provider->signature(), QStringLiteral("consumersecret%26a%2526b"));

    // An unsupported method yields null, so callers have to check the provider before using it.
    EXPECT_EQ(MPOAuthSignatureProvider::signatureProviderForConsumer(consumer, nullptr, QStringLiteral("HMAC-SHA1")),
        nullptr);
    // The configured method is the one the settings name.
    EXPECT_NE(MPOAuthSignatureProvider::signatureProviderForConsumer(consumer, nullptr), nullptr);
}

TEST(MPOAuthServiceProvider, EndpointsNeedTheServiceAddress)
{
    oauthtest::prepare();
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    const MPOAuthServiceProvider configured;
    EXPECT_EQ(configured.requestTokenURL(), oauthtest::standIn().requestTokenURL());
    EXPECT_EQ(configured.accessTokenURL(), oauthtest::standIn().accessTokenURL());
    EXPECT_EQ(configured.onrampServerURL(), oauthtest::standIn().baseURL());
    EXPECT_EQ(configured.signatureMethod(), QStringLiteral("PLAINTEXT"));

    // Kept so that the address can be registered again below; later tests in this process rely on
    // it.
    const QVariant server = defaults.objectForKey(MPOAuthServiceProvider::CloudPrintServiceURLDefaultsKey);
    defaults.registerDefaults({ { MPOAuthServiceProvider::CloudPrintServiceURLDefaultsKey, QVariant() } });
    // Built while the address is missing and queried after it is back, so the empty results below
    // show that the addresses were taken at construction.
    const MPOAuthServiceProvider withoutServer;
    defaults.registerDefaults({ { MPOAuthServiceProvider::CloudPrintServiceURLDefaultsKey, server } });
    EXPECT_TRUE(withoutServer.requestTokenURL().isEmpty());
    EXPECT_TRUE(withoutServer.accessTokenURL().isEmpty());
    EXPECT_TRUE(withoutServer.onrampServerURL().isEmpty());
    // The realm does not depend on the service address.
    EXPECT_EQ(withoutServer.realm(), configured.realm());
}

} // namespace
