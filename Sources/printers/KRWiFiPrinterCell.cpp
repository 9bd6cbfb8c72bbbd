/*
 * The base update runs first, because the name is written over the search text it leaves on the
 * second line.
 */
#include "KRWiFiPrinterCell.h"

#include "platform/ui/Label.h"

void KRWiFiPrinterCell::updateForPrinter(
    const GBPrinter::Ptr &printer, const QString &searchText, const QStringList &keywords, bool selected)
{
    KRPrinterCell::updateForPrinter(printer, searchText, keywords, selected);
    if (!searchText.isEmpty() && printer && printer->name() != searchText)
        nameLabel()->setText(printer->name());
}
