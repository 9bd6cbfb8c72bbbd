#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QFuture>

// Sealing of small secrets: single DES in ECB mode with PKCS#7 padding, no initialisation vector.
// Sealed output is limited to 1,024 bytes. Every failure answers an empty result.
class MPCryptographer
{
public:
    static constexpr qsizetype MaxOutputLength = 1024;

    // Loads the cipher's provider now, on a worker thread, so that the first sealing on the
    // interface thread does not wait for it. Once per process; the future ends with the load.
    static QFuture<void> prepareInBackground();
    // Run as the process ends: a load still queued is given up (the shared queue's threads may
    // all be waiting for the calling thread), one under way is waited for.
    static void finishPreparation();

    static QByteArray encryptData(const QByteArray &data, const QByteArray &key);
    static QByteArray decryptData(const QByteArray &data, const QByteArray &key);

    // The 8-byte DES key made from the first seven key bytes (56 bits spread over bits 7..1 of
    // each byte, bit 0 zero); empty when fewer than 8 key bytes are given.
    static QByteArray createDESKeyWithKey(const QByteArray &key);

private:
    static QByteArray crypt(bool encrypt, const QByteArray &data, const QByteArray &key);
};
