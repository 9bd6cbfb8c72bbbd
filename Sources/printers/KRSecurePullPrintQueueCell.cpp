/*
 * The base update fills the whole row first; the PIN text and the hidden badge then replace what
 * it set.
 */
#include "KRSecurePullPrintQueueCell.h"

#include "platform/Bundle.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

void KRSecurePullPrintQueueCell::updateForPrinter(const GBPrinter::Ptr &printer, bool selected)
{
    KRPrinterCell::updateForPrinter(printer, selected);
    nameLabel()->setText(platform::localizedString(QStringLiteral("cUsePINToPrint")));
    colorImageView()->setHidden(true);
    setNeedsLayout();
    layoutIfNeeded();
}
