/*
 * Renders a web view's pages to a temporary PDF file as an asynchronous operation. main() starts
 * the renderer and returns; the PDF later reaches rendered(), where every path ends in
 * finishWithError(), which settles the file and error, tells the delegate and only then calls
 * finish(). The delegate, its run loop, the file and the error are guarded by m_lock, since the
 * rendering thread and the delegate's thread may differ.
 */
#include "documents/Processors/KRPrintFormatterRenderingOperation.h"

#include "foundation/StringExtension.h"
#include "platform/RunLoop.h"
#include "platform/StandardPaths.h"
#include "platform/web/WebView.h"

#include <QtCore/QFile>

namespace {

platform::ErrorPtr formatterUnknownError()
{
    return std::make_shared<platform::Error>(QStringLiteral("NSUnknownDomain"), 0);
}

// Creates the file only when nothing is at the path yet, so that nothing else's file is written;
// a file it made but could not fill is removed.
bool writeNewFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    if (file.write(data) == data.size() && file.flush())
        return true;
    file.remove();
    return false;
}

} // namespace

std::shared_ptr<KRPrintFormatterRenderingOperation> KRPrintFormatterRenderingOperation::create(
    const std::shared_ptr<platform::WebPrintFormatter> &printFormatter, const QRectF &paperRect,
    const QRectF &printableRect)
{
    // A 595 x 842 paper at the origin accepts a 559 x 806 printable rect at (18, 18), whose far
    // corner is (577, 824); a width of 600 would reach 618 and give null.
    if (!printFormatter || printableRect.isEmpty() || !paperRect.contains(printableRect))
        return nullptr;
    return std::make_shared<KRPrintFormatterRenderingOperation>(printFormatter, paperRect, printableRect);
}

KRPrintFormatterRenderingOperation::KRPrintFormatterRenderingOperation(
    const std::shared_ptr<platform::WebPrintFormatter> &printFormatter, const QRectF &paperRect,
    const QRectF &printableRect)
    : m_printFormatter(printFormatter)
    , m_paperRect(paperRect)
    , m_printableRect(printableRect)
{ }

KRPrintFormatterRenderingOperationDelegate *KRPrintFormatterRenderingOperation::delegate() const
{
    std::lock_guard lock(m_lock);
    return m_delegate;
}

void KRPrintFormatterRenderingOperation::setDelegate(KRPrintFormatterRenderingOperationDelegate *delegate)
{
    std::lock_guard lock(m_lock);
    m_delegate = delegate;
    m_thread = platform::RunLoop::current();
}

KRAutoremovableFilePtr KRPrintFormatterRenderingOperation::outputFile() const
{
    std::lock_guard lock(m_lock);
    return m_outputFile;
}

platform::ErrorPtr KRPrintFormatterRenderingOperation::error() const
{
    std::lock_guard lock(m_lock);
    return m_error;
}

void KRPrintFormatterRenderingOperation::main()
{
    KRPrintPageRenderer renderer(m_paperRect, m_printableRect);
    renderer.addPrintFormatter(m_printFormatter, 0);
    // The weak reference keeps a pending render from prolonging the operation's life; if the
    // operation is gone, the PDF is dropped. The local renderer may go first, because renderPDF
    // copies what its callback needs.
    const std::weak_ptr<KRPrintFormatterRenderingOperation> weak
        = std::static_pointer_cast<KRPrintFormatterRenderingOperation>(shared_from_this());
    renderer.renderPDF([weak](const QByteArray &pdf, int) {
        if (const auto self = weak.lock())
            self->rendered(pdf);
    });
}

void KRPrintFormatterRenderingOperation::rendered(const QByteArray &pdf)
{
    if (isCancelled())
        return finishWithError(nullptr);
    // Empty data is how the renderer reports a failure or nothing to render.
    if (pdf.isEmpty())
        return finishWithError(formatterUnknownError());
    const QString path = platform::StandardPaths::temporaryDirectory() + QLatin1Char('/') + MPExtension::generateUUID()
        + QStringLiteral(".pdf");
    if (!writeNewFile(path, pdf))
        return finishWithError(formatterUnknownError());
    {
        std::lock_guard lock(m_lock);
        // Set only after the whole file is written, so outputFile() never exposes a partial PDF.
        m_outputFile = KRAutoremovableFile::fileWithPath(path);
    }
    finishWithError(nullptr);
}

void KRPrintFormatterRenderingOperation::finishWithError(const platform::ErrorPtr &error)
{
    // Read once, so that dropping the file and skipping the delegate follow the same answer.
    const bool cancelled = isCancelled();
    platform::RunLoop *thread = nullptr;
    {
        std::lock_guard lock(m_lock);
        m_error = error;
        if (error || cancelled)
            m_outputFile.reset();
        // Copied out so that the lock is free during the callback: a delegate calling outputFile()
        // or error() takes the same non-recursive mutex.
        thread = m_thread;
    }
    if (!cancelled) {
        // With no recorded run loop, or already on it, the call is direct; otherwise the wait
        // keeps finish() behind the delegate's callback.
        if (!thread || thread == platform::RunLoop::current())
            notifyDidComplete();
        else
            thread->performAndWait([this] { notifyDidComplete(); });
    }
    finish();
}

void KRPrintFormatterRenderingOperation::notifyDidComplete()
{
    // A cancel may arrive while the call waits for the other run loop.
    if (isCancelled())
        return;
    if (KRPrintFormatterRenderingOperationDelegate *target = delegate())
        target->printFormatterRenderingOperationDidComplete(this);
}
