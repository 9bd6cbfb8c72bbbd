/*
 * Unpacks a gzip file to a new file block by block, so memory use does not grow with the content.
 * The outcome is gathered in one error pointer, null on success, which is stored in the operation
 * and then handed to the delegate on the main thread.
 */
#include "documents/Archives/MPGzipDecompressOperation.h"

#include "platform/RunLoop.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <zlib.h>

namespace {
constexpr unsigned BlockSize = 4096;
const QString GzipUnknownDomain = QStringLiteral("NSUnknownErrorDomain");
} // namespace

std::shared_ptr<MPGzipDecompressOperation> MPGzipDecompressOperation::create(
    const QString &inputFilePath, const QString &outputFilePath, const QVariantMap &context)
{
    if (inputFilePath.isEmpty() || outputFilePath.isEmpty())
        return nullptr;
    // Shared ownership is needed because main() calls shared_from_this().
    return std::make_shared<MPGzipDecompressOperation>(inputFilePath, outputFilePath, context);
}

MPGzipDecompressOperation::MPGzipDecompressOperation(
    const QString &inputFilePath, const QString &outputFilePath, const QVariantMap &context)
    : m_inputFilePath(inputFilePath), m_outputFilePath(outputFilePath), m_context(context)
{
}

platform::ErrorPtr MPGzipDecompressOperation::error() const
{
    return m_error;
}

void MPGzipDecompressOperation::main()
{
    platform::ErrorPtr failure;
    if (gzFile input = gzopen(QFile::encodeName(m_inputFilePath).constData(), "rb")) {
        QDir().mkpath(QFileInfo(m_outputFilePath).absolutePath());
        QFile output(m_outputFilePath);
        if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            failure = platform::makeError(GzipUnknownDomain, 0);
        } else {
            char block[BlockSize];
            int read = 0;
            qint64 written = 0;
            bool tooLarge = false;
            while ((read = gzread(input, block, BlockSize)) > 0) {
                written += read;
                // Checked before writing, so the file never exceeds the limit; content of exactly
                // the limit passes. With a limit of 10000, two full blocks make 8192, and a third,
                // reaching 12288, stops the loop unwritten.
                if (written > m_maximumOutputSize) {
                    tooLarge = true;
                    break;
                }
                if (output.write(block, read) != read) {
                    // Borrows gzread()'s failure value, so the check after the loop reports a
                    // failed write as well.
                    read = -1;
                    break;
                }
            }
            // A stream cut short reads as an end with the error still set: a failure too.
            int state = Z_OK;
            gzerror(input, &state);
            // This case needs its own flag: the last read succeeded, so neither read nor state
            // shows a failure.
            if (tooLarge)
                failure = platform::makeError(GzipUnknownDomain, 0,
                    QStringLiteral("The content expands to more than %1 bytes.").arg(m_maximumOutputSize));
            else if (read < 0 || state != Z_OK)
                failure = platform::makeError(GzipUnknownDomain, 0);
            output.close();
            if (tooLarge)
                output.remove();
        }
        gzclose(input);
    } else {
        failure = platform::makeError(GzipUnknownDomain, 0);
    }
    m_error = failure;

    // Holds the operation until the main thread has run the call, which also looks up the delegate
    // there.
    auto self = std::static_pointer_cast<MPGzipDecompressOperation>(shared_from_this());
    platform::performOnMainThread([self, failure] {
        if (auto *delegate = self->delegate())
            delegate->gzipDecompressOperationDidFinish(self.get(), failure);
    });
}
