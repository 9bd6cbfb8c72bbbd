#pragma once

#include "KRPrinterCell.h"

// The tablet's printer row: a larger picture, the status dot for every printer, and only the
// tick at its right edge.
class KRiPadPrinterCell : public KRPrinterCell
{
    Q_OBJECT

public:
    KRiPadPrinterCell();

    void updateForPrinter(const GBPrinter::Ptr &printer, bool selected) override;
    using KRPrinterCell::updateForPrinter;
    void layoutSubviews() override;
};
