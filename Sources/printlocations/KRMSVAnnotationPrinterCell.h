#pragma once

#include "KRMSVPrinterCell.h"

// The print location at the head of its map callout: a small picture, the names and the distance.
class KRMSVAnnotationPrinterCell : public KRMSVPrinterCell
{
    Q_OBJECT

public:
    KRMSVAnnotationPrinterCell();

    static qreal cellHeight() { return 53; }
    QSizeF printerIconSize() const override { return QSizeF(32, 32); }

    void updateForPrinter(const GBPrinter::Ptr &printer, bool selected) override;
    using KRMSVPrinterCell::updateForPrinter;
    void layoutSubviews() override;
};
