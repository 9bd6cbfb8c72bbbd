/*
 * Parses a token from a response body and turns tokens into sealed archives and back. For an
 * archive, both values are first sealed on trial and then sealed again while the archiver encodes
 * the object. The way back registers the class, then unseals and checks both values. The key is
 * read afresh each time, so sealing and unsealing must find the same one in the settings.
 */
#include "MPOAuthToken.h"

#include "MPCryptographer.h"

#include "foundation/StringExtension.h"
#include "platform/UserDefaults.h"

#include <QtCore/QStringDecoder>

#include <optional>

namespace {

bool mpOAuthTokenRegisterClass()
{
    platform::KeyedUnarchiver::registerClass<MPOAuthToken>(QStringLiteral("MPOAuthToken"));
    return true;
}

void mpOAuthTokenEnsureRegistered()
{
    // The static makes the registration run once, at the first unarchiving, even when several
    // threads arrive together.
    static const bool registered = mpOAuthTokenRegisterClass();
    Q_UNUSED(registered);
}

std::optional<QString> mpOAuthTokenUTF8(const QByteArray &bytes)
{
    // Stateless decoding reports a character cut off at the end as an error instead of holding it
    // back for a further call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

MPOAuthToken::MPOAuthToken(QString token, QString secret, bool callbackConfirmed)
    : m_token(std::move(token))
    , m_secret(std::move(secret))
    , m_callbackConfirmed(callbackConfirmed)
{ }

MPOAuthTokenPtr MPOAuthToken::createWithData(const QByteArray &data)
{
    const std::optional<QString> text = mpOAuthTokenUTF8(data);
    if (!text)
        return nullptr;
    QString token;
    QString secret;
    for (const QString &piece : text->split(QLatin1Char('&'))) {
        // Exactly two parts are needed, so "a" and "a=b=c" are both skipped. Values are decoded
        // after the splitting, which lets them contain an escaped "&" or "=". Of repeated fields,
        // the last one counts.
        const QStringList parts = piece.split(QLatin1Char('='));
        if (parts.size() != 2)
            continue;
        // A value that does not decode counts as empty.
        if (parts.at(0) == QLatin1String("oauth_token"))
            token = MPExtension::persentDecodedString(parts.at(1));
        else if (parts.at(0) == QLatin1String("oauth_token_secret"))
            secret = MPExtension::persentDecodedString(parts.at(1));
    }
    if (token.isEmpty() || secret.isEmpty())
        return nullptr;
    return std::make_shared<MPOAuthToken>(token, secret, false);
}

QByteArray MPOAuthToken::cryptKey()
{
    const QByteArray key = platform::UserDefaults::standard().dataForKey(SealingKeyDefaultsKey);
    // A key of another length is treated like a missing one.
    return key.size() == 8 ? key : QByteArray();
}

void MPOAuthToken::encodeWithCoder(platform::KeyedArchiver &coder) const
{
    const QByteArray key = cryptKey();
    coder.encodeValue(MPCryptographer::encryptData(m_token.toUtf8(), key), QStringLiteral("token"));
    coder.encodeValue(MPCryptographer::encryptData(m_secret.toUtf8(), key), QStringLiteral("secret"));
    coder.encodeBool(m_callbackConfirmed, QStringLiteral("callbackConfirmed"));
}

std::shared_ptr<MPOAuthToken> MPOAuthToken::decode(platform::KeyedUnarchiver &coder)
{
    const QByteArray key = cryptKey();
    const auto token = mpOAuthTokenUTF8(MPCryptographer::decryptData(coder.decodeData(QStringLiteral("token")), key));
    const auto secret = mpOAuthTokenUTF8(MPCryptographer::decryptData(coder.decodeData(QStringLiteral("secret")), key));
    // Unsealed bytes that are not UTF-8, or that come out empty, void the whole token.
    if (!token || !secret || token->isEmpty() || secret->isEmpty())
        return nullptr;
    return std::make_shared<MPOAuthToken>(*token, *secret, coder.decodeBool(QStringLiteral("callbackConfirmed")));
}

QByteArray MPOAuthToken::archivedData() const
{
    const QByteArray key = cryptKey();
    // A value that cannot be sealed makes no archive at all rather than one missing a part.
    if (MPCryptographer::encryptData(m_token.toUtf8(), key).isEmpty()
        || MPCryptographer::encryptData(m_secret.toUtf8(), key).isEmpty())
        return {};
    // Encoding returns nothing and so cannot report a failed sealing, which is why both values
    // were tried above.
    return platform::KeyedArchiver::archivedData(*this);
}

MPOAuthTokenPtr MPOAuthToken::unarchive(const QByteArray &data)
{
    if (data.isEmpty())
        return nullptr;
    mpOAuthTokenEnsureRegistered();
    return platform::KeyedUnarchiver::unarchiveObjectOfClass<MPOAuthToken>(data);
}
