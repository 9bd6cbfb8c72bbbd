#pragma once

#include "documents/Processors/KRPrintPageRenderer.h"
#include "foundation/KRAutoremovableFile.h"
#include "platform/Error.h"
#include "platform/Operation.h"

#include <QtCore/QRectF>

#include <memory>
#include <mutex>

class KRPrintFormatterRenderingOperation;

namespace platform {
class RunLoop;
class WebPrintFormatter;
} // namespace platform

class KRPrintFormatterRenderingOperationDelegate
{
public:
    virtual ~KRPrintFormatterRenderingOperationDelegate() = default;
    // The operation ended without being cancelled: no error and the PDF in outputFile(), or an error.
    virtual void printFormatterRenderingOperationDidComplete(KRPrintFormatterRenderingOperation *) { }
};

// Renders a web view's print formatter into a PDF file in the private temporary folder. Runs on
// the main thread; the rendering itself is asynchronous, so the operation ends when the PDF is
// written.
class KRPrintFormatterRenderingOperation : public platform::Operation
{
public:
    // Null when there is no formatter or the paper rect does not contain the printable rect.
    static std::shared_ptr<KRPrintFormatterRenderingOperation> create(
        const std::shared_ptr<platform::WebPrintFormatter> &printFormatter, const QRectF &paperRect,
        const QRectF &printableRect);
    KRPrintFormatterRenderingOperation(const std::shared_ptr<platform::WebPrintFormatter> &printFormatter,
        const QRectF &paperRect, const QRectF &printableRect);

    const std::shared_ptr<platform::WebPrintFormatter> &printFormatter() const { return m_printFormatter; }
    KRPrintFormatterRenderingOperationDelegate *delegate() const;
    // Also records the calling thread as the one the delegate is told on.
    void setDelegate(KRPrintFormatterRenderingOperationDelegate *delegate);
    KRAutoremovableFilePtr outputFile() const;
    platform::ErrorPtr error() const;
    QRectF paperRect() const { return m_paperRect; }
    QRectF printableRect() const { return m_printableRect; }

    bool isAsynchronous() const override { return true; }
    void main() override;

    // Stores the error; with an error or after a cancel the file goes. Unless cancelled, tells the
    // delegate on its thread. Ends the operation.
    void finishWithError(const platform::ErrorPtr &error);

private:
    void rendered(const QByteArray &pdf);
    void notifyDidComplete();

    const std::shared_ptr<platform::WebPrintFormatter> m_printFormatter;
    const QRectF m_paperRect;
    const QRectF m_printableRect;
    mutable std::mutex m_lock;
    KRPrintFormatterRenderingOperationDelegate *m_delegate = nullptr;
    platform::RunLoop *m_thread = nullptr;
    KRAutoremovableFilePtr m_outputFile;
    platform::ErrorPtr m_error;
};
