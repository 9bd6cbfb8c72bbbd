#pragma once

#include "platform/Error.h"
#include "platform/Operation.h"

#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace platform {
class RunLoop;
}

class KRTextRenderingOperation;

// Told on the thread that made the operation, never after it was cancelled.
class KRTextRenderingOperationDelegate
{
public:
    virtual ~KRTextRenderingOperationDelegate() = default;
    virtual void textRendererDidBeginRendering(KRTextRenderingOperation *) { }
    virtual void textRendererDidCompleteRenderingFile(KRTextRenderingOperation *, const QUrl &) { }
    virtual void textRendererDidReportError(KRTextRenderingOperation *, const platform::ErrorPtr &) { }
};

// Lays a text file out into the pages of a PDF with one font, page after page, each page going on
// right after the last character of the one before. Reports to its delegate on the thread that
// made it, waiting for each report to be handled there.
class KRTextRenderingOperation : public platform::Operation
{
public:
    static inline const QString ErrorDomain = QStringLiteral("KRTextRenderingErrorDomain");
    enum ErrorCode {
        CannotReadText = -1,
        CannotOpenOutput = -2,
        NoFont = -3,
        CannotLayOutPage = -4,
    };

    // The text box is in points with its origin at the top left of the page.
    KRTextRenderingOperation(const QUrl &inputFileURL, const QUrl &outputFileURL, const QString &fontName,
        double fontSize, const QRectF &mediaBox, const QRectF &textBox);

    const QUrl &inputFileURL() const { return m_inputFileURL; }
    const QUrl &outputFileURL() const { return m_outputFileURL; }
    const QString &fontName() const { return m_fontName; }
    double fontSize() const { return m_fontSize; }
    const QRectF &mediaBox() const { return m_mediaBox; }
    const QRectF &textBox() const { return m_textBox; }
    // The text box with a bottom-left origin.
    QRectF adjustedTexBox() const;
    KRTextRenderingOperationDelegate *delegate() const { return m_delegate.load(); }
    void setDelegate(KRTextRenderingOperationDelegate *delegate) { m_delegate.store(delegate); }

    void main() override;
    // Also releases a report that waits for the delegate's thread.
    void cancel() override;

private:
    void notify(const std::function<void(KRTextRenderingOperationDelegate *)> &call);
    void reportError(ErrorCode code);
    // False after reporting an error.
    bool render(const QString &text);

    const QUrl m_inputFileURL;
    const QUrl m_outputFileURL;
    const QString m_fontName;
    const double m_fontSize;
    const QRectF m_mediaBox;
    const QRectF m_textBox;
    std::atomic<KRTextRenderingOperationDelegate *> m_delegate { nullptr };
    platform::RunLoop *const m_thread;
    std::mutex m_notifyMutex;
    std::condition_variable m_notifyCondition;
};
