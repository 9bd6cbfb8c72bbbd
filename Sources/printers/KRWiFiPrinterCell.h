#pragma once

#include "KRPrinterCell.h"

// The phone's row of a printer on the local network.
class KRWiFiPrinterCell : public KRPrinterCell
{
    Q_OBJECT

public:
    KRWiFiPrinterCell()
        : KRPrinterCell(cellReuseIdentifier())
    { }

    static QString cellReuseIdentifier() { return QStringLiteral("KRWiFiPrinterCell"); }

    using KRPrinterCell::updateForPrinter;
    // After the search update the second line shows the printer's name again, unless the search
    // text is that name.
    void updateForPrinter(
        const GBPrinter::Ptr &printer, const QString &searchText, const QStringList &keywords, bool selected) override;
};
