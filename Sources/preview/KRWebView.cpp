#include "KRWebView.h"

namespace {
KRWebView::Maker &webViewMaker()
{
    static KRWebView::Maker maker;
    return maker;
}
}

KRWebView *KRWebView::create(const QRectF &frame)
{
    if (const auto &maker = webViewMaker())
        return maker(frame);
    return new KRWebView(frame);
}

void KRWebView::setMaker(Maker maker)
{
    webViewMaker() = std::move(maker);
}

KRWebView::KRWebView(const QRectF &frame)
    : platform::ui::View(frame)
{ }
