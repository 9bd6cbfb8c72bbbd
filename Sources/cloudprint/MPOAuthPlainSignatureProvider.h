#pragma once

#include "MPOAuthSignatureProvider.h"

// "PLAINTEXT": the consumer secret and the token secret, each escaped, joined by "&", and the
// whole escaped once more. Only safe over TLS; the sign-in center sends it nowhere else.
class MPOAuthPlainSignatureProvider : public MPOAuthSignatureProvider
{
public:
    static inline const QString SignatureMethod = QStringLiteral("PLAINTEXT");

    using MPOAuthSignatureProvider::MPOAuthSignatureProvider;

    QString signature() const override;
};
