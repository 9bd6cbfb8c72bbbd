#pragma once

#include <QtCore/QByteArray>

// Sealing of small secrets: single DES in ECB mode with PKCS#7 padding, no initialisation vector.
// Sealed output is limited to 1,024 bytes. Every failure answers an empty result.
class MPCryptographer
{
public:
    static constexpr qsizetype MaxOutputLength = 1024;

    // Loads the cipher's provider now, on a worker thread, so that the first sealing on the
    // interface thread does not wait for it.
    static void prepareInBackground();

    static QByteArray encryptData(const QByteArray &data, const QByteArray &key);
    static QByteArray decryptData(const QByteArray &data, const QByteArray &key);

    // The 8-byte DES key made from the first seven key bytes (56 bits spread over bits 7..1 of
    // each byte, bit 0 zero); empty when fewer than 8 key bytes are given.
    static QByteArray createDESKeyWithKey(const QByteArray &key);

private:
    static QByteArray crypt(bool encrypt, const QByteArray &data, const QByteArray &key);
};
