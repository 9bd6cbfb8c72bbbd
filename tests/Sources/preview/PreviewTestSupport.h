#pragma once

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"

#include <QtGui/QImage>

// Print settings on a paper of the test's size with the printable rectangle given, in colour.
inline GBPrintInfo::Ptr previewTestPrintInfo(const QSizeF &paperSize, const QRectF &pageRect)
{
    auto info = std::make_shared<GBPrintInfo>();
    info->setPaper(GBPaper(QStringLiteral("test-paper"), paperSize, pageRect), false);
    info->setColorMode(QStringLiteral("color"));
    return info;
}

inline void setPreviewTestComposition(GBPrintInfo &info, const QString &name, const QSizeF &size)
{
    info.setValue(QVariant::fromValue(GBContentComposition(name, 0, size)), GBPrintInfo::ContentCompositionKey);
}

inline QImage previewTestPhoto(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}
