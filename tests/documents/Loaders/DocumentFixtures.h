/*
 * Paints a small PDF in memory, so that tests can serve or save it.
 */
#pragma once

#include <QtCore/QBuffer>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>

namespace documentfixtures {

// A one-page PDF.
inline QByteArray pdfBytes()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block ends painter and writer before the buffer is read; the PDF is complete
        // only then.
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        painter.fillRect(QRect(10, 10, 100, 100), Qt::black);
    }
    return buffer.data();
}

} // namespace documentfixtures
