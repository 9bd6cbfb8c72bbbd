#pragma once

#include "platform/Error.h"
#include "platform/Operation.h"

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <memory>

class MPGzipDecompressOperation;

class MPGzipDecompressOperationDelegate
{
public:
    virtual ~MPGzipDecompressOperationDelegate() = default;
    // On the main thread; error is null on success.
    virtual void gzipDecompressOperationDidFinish(MPGzipDecompressOperation *operation, const platform::ErrorPtr &error) = 0;
};

// Streams one gzip file into its plain content. Data that is not gzip-compressed is copied as it is.
// Content that grows past the output limit (a few bytes can expand to gigabytes) fails the
// operation and is not kept.
class MPGzipDecompressOperation : public platform::Operation
{
public:
    static constexpr qint64 DefaultMaximumOutputSize = qint64(256) * 1024 * 1024;

    // Null when either path is missing.
    static std::shared_ptr<MPGzipDecompressOperation> create(
        const QString &inputFilePath, const QString &outputFilePath, const QVariantMap &context = {});

    MPGzipDecompressOperation(const QString &inputFilePath, const QString &outputFilePath, const QVariantMap &context);

    void main() override;

    const QString &inputFilePath() const { return m_inputFilePath; }
    const QString &outputFilePath() const { return m_outputFilePath; }
    const QVariantMap &context() const { return m_context; }
    platform::ErrorPtr error() const;
    // Set before the operation runs.
    qint64 maximumOutputSize() const { return m_maximumOutputSize; }
    void setMaximumOutputSize(qint64 size) { m_maximumOutputSize = size; }
    // Main thread; a delegate going away clears itself.
    MPGzipDecompressOperationDelegate *delegate() const { return m_delegate; }
    void setDelegate(MPGzipDecompressOperationDelegate *delegate) { m_delegate = delegate; }

private:
    QString m_inputFilePath;
    QString m_outputFilePath;
    QVariantMap m_context;
    platform::ErrorPtr m_error;
    qint64 m_maximumOutputSize = DefaultMaximumOutputSize;
    MPGzipDecompressOperationDelegate *m_delegate = nullptr;
};
