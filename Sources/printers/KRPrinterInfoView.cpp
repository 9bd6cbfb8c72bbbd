/*
 * Keeps a content view fitted to the bounds less the insets, and leaves showing a printer to
 * subclasses.
 */
#include "KRPrinterInfoView.h"

#include "KRWiFiPrinterInfoView.h"

KRPrinterInfoView *KRPrinterInfoView::printerInfoViewForPrinter(const GBPrinter::Ptr &)
{
    return new KRWiFiPrinterInfoView;
}

KRPrinterInfoView::KRPrinterInfoView(const QRectF &frame)
    : platform::ui::View(frame)
{
    m_contentView = new platform::ui::View(bounds());
    addSubview(m_contentView);
}

void KRPrinterInfoView::updateWithPrinter(const GBPrinter::Ptr &) { }

void KRPrinterInfoView::setContentInsets(const platform::ui::EdgeInsets &insets)
{
    m_contentInsets = insets;
    // The content view keeps its old frame until layoutSubviews() runs and applies the stored
    // insets.
    setNeedsLayout();
}

void KRPrinterInfoView::layoutSubviews()
{
    platform::ui::View::layoutSubviews();
    m_contentView->setFrame(platform::ui::insetRect(bounds(), m_contentInsets));
}
