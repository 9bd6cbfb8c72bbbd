/*
 * Builds the concrete web view, so callers need only the base class.
 */
#include "KRWebView.h"

#include "KRUIKitWebView.h"

KRWebView *KRWebView::create(const QRectF &frame)
{
    return new KRUIKitWebView(frame);
}

KRWebView::KRWebView(const QRectF &frame)
    : platform::ui::View(frame)
{ }
