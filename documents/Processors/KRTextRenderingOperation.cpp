/*
 * Turns a text file into a PDF and reports each stage to a delegate on the thread that made the
 * operation. The main method reports the beginning, decodes the bytes, has render lay out and draw
 * the pages, and reports completion last, even after an error. Each report goes through notify,
 * which blocks the rendering until the delegate has been told, so the reports arrive in order. A
 * cancel silences later reports and wakes a waiting notify.
 */
#include "documents/Processors/KRTextRenderingOperation.h"

#include "foundation/DataExtension.h"
#include "platform/RunLoop.h"
#include "platform/StringEncoding.h"

#include <QtCore/QFile>
#include <QtGui/QFontDatabase>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <QtGui/QRawFont>
#include <QtGui/QTextLayout>

#include <memory>

KRTextRenderingOperation::KRTextRenderingOperation(const QUrl &inputFileURL, const QUrl &outputFileURL,
    const QString &fontName, double fontSize, const QRectF &mediaBox, const QRectF &textBox)
    : m_inputFileURL(inputFileURL)
    , m_outputFileURL(outputFileURL)
    , m_fontName(fontName)
    , m_fontSize(fontSize)
    , m_mediaBox(mediaBox)
    , m_textBox(textBox)
    , m_thread(platform::RunLoop::current())
{ }

QRectF KRTextRenderingOperation::adjustedTexBox() const
{
    // Mirrors the box vertically within the page. With a media box of 600 by 800 at (0, 0) and a
    // text box at y 30 of height 700, the text box's bottom is 730 and the new y is 800 - 730 + 0
    // = 70.
    return QRectF(m_textBox.x(), m_mediaBox.bottom() - m_textBox.bottom() + m_mediaBox.top(), m_textBox.width(),
        m_textBox.height());
}

void KRTextRenderingOperation::cancel()
{
    platform::Operation::cancel();
    // Taking the mutex before notifying closes the gap in which a waiter has tested for a cancel
    // but not yet gone to sleep; without it that wake-up would be lost.
    std::lock_guard lock(m_notifyMutex);
    m_notifyCondition.notify_all();
}

void KRTextRenderingOperation::notify(const std::function<void(KRTextRenderingOperationDelegate *)> &call)
{
    if (isCancelled())
        return;
    const auto self = std::static_pointer_cast<KRTextRenderingOperation>(shared_from_this());
    // Shared rather than a plain local: a cancel can end the wait and this call before the task
    // runs, and the task still writes to the flag then.
    const auto done = std::make_shared<bool>(false);
    m_thread->perform([self, call, done] {
        // Tested again because a cancel can come between queueing the task and running it.
        if (!self->isCancelled()) {
            if (KRTextRenderingOperationDelegate *d = self->delegate())
                call(d);
        }
        {
            std::lock_guard lock(self->m_notifyMutex);
            *done = true;
        }
        self->m_notifyCondition.notify_all();
    });
    // A cancel releases the wait: the thread that made the operation may be the one cancelling it.
    std::unique_lock lock(m_notifyMutex);
    m_notifyCondition.wait(lock, [&] { return *done || isCancelled(); });
}

void KRTextRenderingOperation::reportError(ErrorCode code)
{
    notify([this, code](KRTextRenderingOperationDelegate *d) {
        d->textRendererDidReportError(this, std::make_shared<platform::Error>(ErrorDomain, int(code)));
    });
}

void KRTextRenderingOperation::main()
{
    notify([this](KRTextRenderingOperationDelegate *d) { d->textRendererDidBeginRendering(this); });
    QString encodingName;
    const std::optional<QByteArray> bytes = MPExtension::initTextDataWithContentsOfURL(m_inputFileURL, &encodingName);
    std::optional<QString> text;
    if (bytes)
        text = platform::StringEncoding::fromIANACharsetName(encodingName).decode(*bytes);
    if (!text) {
        reportError(CannotReadText);
    } else {
        text->replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        render(*text);
    }
    // Also after an error: the receiver has already finished by then and ignores it.
    const QUrl output = m_outputFileURL;
    notify(
        [this, output](KRTextRenderingOperationDelegate *d) { d->textRendererDidCompleteRenderingFile(this, output); });
}

bool KRTextRenderingOperation::render(const QString &text)
{
    QFile file(m_outputFileURL.toLocalFile());
    if (!m_outputFileURL.isLocalFile() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        reportError(CannotOpenOutput);
        return false;
    }
    QFont font;
    const QStringList families = QFontDatabase::families();
    if (!m_fontName.isEmpty() && families.contains(m_fontName)) {
        font = QFont(m_fontName);
    } else {
        const QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        font = QFont(system.family());
    }
    // A size of zero or less falls back to 10 points.
    font.setPointSizeF(m_fontSize > 0 ? m_fontSize : 10.0);
    if (families.isEmpty() || !QRawFont::fromFont(font).isValid()) {
        reportError(NoFont);
        return false;
    }

    QPdfWriter writer(&file);
    // One unit is one point.
    writer.setResolution(72);
    writer.setPageSize(QPageSize(m_mediaBox.size(), QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&writer)) {
        reportError(CannotOpenOutput);
        return false;
    }
    painter.setPen(Qt::black);

    // Line feeds become line separators: one layout, and positions in it stay positions in the text.
    QString laidOut = text;
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laidOut, font, &writer);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);

    const double width = m_textBox.width();
    const double height = m_textBox.height();
    // A box without width or height skips the layout loop and ends in CannotLayOutPage.
    bool ok = width > 0 && height > 0;
    // Lay out every line first, then draw page by page: index of each page's first line and the
    // layout's y at its top.
    QList<QPair<int, double>> pages { { 0, 0.0 } };
    double y = 0;
    layout.beginLayout();
    while (ok) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (y + line.height() - pages.last().second > height) {
            // A line taller than the whole box can never be placed.
            if (pages.last().first == line.lineNumber()) {
                ok = false;
                break;
            }
            pages.append({ line.lineNumber(), y });
        }
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    if (!ok) {
        painter.end();
        reportError(CannotLayOutPage);
        return false;
    }
    for (qsizetype p = 0; p < pages.size(); ++p) {
        if (p > 0) {
            // Stopping early leaves a partial PDF but still returns true; notify drops the
            // completion report after a cancel, so the delegate never hears of that file.
            if (isCancelled())
                break;
            writer.newPage();
        }
        // A page ends before the next page's first line, and the last page takes the rest.
        // Subtracting the page's y moves its first line to the top of the box: 96 - 96 = 0 for the
        // page above.
        const int last = p + 1 < pages.size() ? pages.at(p + 1).first : layout.lineCount();
        for (int i = pages.at(p).first; i < last; ++i)
            layout.lineAt(i).draw(&painter, m_textBox.topLeft() + QPointF(0, -pages.at(p).second));
    }
    painter.end();
    return true;
}
