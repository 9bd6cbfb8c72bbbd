#pragma once

#include "KRPrinterCell.h"

// The phone's row of a print queue that holds jobs until they are released with a PIN: it says
// so on its second line and shows no colour badge.
class KRSecurePullPrintQueueCell : public KRPrinterCell
{
    Q_OBJECT

public:
    KRSecurePullPrintQueueCell()
        : KRPrinterCell(cellReuseIdentifier())
    { }

    static QString cellReuseIdentifier() { return QStringLiteral("KRSecurePullPrintQueueCell"); }

    using KRPrinterCell::updateForPrinter;
    void updateForPrinter(const GBPrinter::Ptr &printer, bool selected) override;
};
