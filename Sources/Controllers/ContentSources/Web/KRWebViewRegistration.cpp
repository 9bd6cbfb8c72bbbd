// The application's web views are the engine-backed view of this library.
#include "KRUIKitWebView.h"

namespace {
const bool uikitWebViewMakerRegistered = [] {
    KRWebView::setMaker([](const QRectF &frame) -> KRWebView * { return new KRUIKitWebView(frame); });
    return true;
}();
} // namespace
