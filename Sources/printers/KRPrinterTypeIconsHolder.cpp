/*
 * Shows a printer's icons in a row, either a tick or pictures of its kinds, and works out the room
 * they take. A state and two flags decide which icons are wanted; a change to one of them runs
 * update(), which drops the old image views, builds new ones and lays them out. Views are also
 * built on demand, so a layout can come before any setter. Layout leaves the total size behind for
 * sizeThatFits().
 */
#include "KRPrinterTypeIconsHolder.h"

#include "Sources/ui/MPUIBuilder.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/ImageView.h"

using platform::ui::ImageView;

namespace {

constexpr qreal kTypeIconsGap = 2;

QImage stateImage(int state, const char *prefix)
{
    // A state outside the three named ones ends as a null image, and so as no view.
    const char *suffix = state == KRPrinterTypeIconsHolder::Normal ? "normal"
        : state == KRPrinterTypeIconsHolder::Selected              ? "selected"
        : state == KRPrinterTypeIconsHolder::Disabled              ? "disabled"
                                                                   : nullptr;
    if (!suffix)
        return {};
    return platform::NamedImageCache::imageNamed(QLatin1String(prefix) + QLatin1String(suffix));
}

} // namespace

KRPrinterTypeIconsHolder::KRPrinterTypeIconsHolder(const QRectF &frame)
    : View(frame)
{
    setBackgroundColor(Qt::transparent);
    setOpaque(false);
}

void KRPrinterTypeIconsHolder::setState(int state)
{
    if (state == m_state)
        return;
    m_state = state;
    update();
}

void KRPrinterTypeIconsHolder::setShowingWiFiPrinterIcon(bool showing)
{
    if (showing == m_showingWiFiPrinterIcon)
        return;
    m_showingWiFiPrinterIcon = showing;
    update();
}

void KRPrinterTypeIconsHolder::setShowingCloudPrinterIcon(bool showing)
{
    if (showing == m_showingCloudPrinterIcon)
        return;
    m_showingCloudPrinterIcon = showing;
    update();
}

QImage KRPrinterTypeIconsHolder::WiFiPrinterIcon() const
{
    return stateImage(m_state, "icon-wireless-");
}

QImage KRPrinterTypeIconsHolder::cloudPrinterIcon() const
{
    return stateImage(m_state, "icon-orvio-");
}

QString KRPrinterTypeIconsHolder::tickImageName()
{
    return MPUIBuilder::isTablet() ? QStringLiteral("tick") : QStringLiteral("Checkmark");
}

ImageView *KRPrinterTypeIconsHolder::printerIconViewWithIcon(const QImage &icon, const QImage &highlightedIcon)
{
    if (icon.isNull())
        return nullptr;
    auto *view = new ImageView(platform::ResizableImage { icon, {} });
    if (!highlightedIcon.isNull())
        view->setHighlightedImage(highlightedIcon);
    view->sizeToFit();
    return view;
}

const QList<ImageView *> &KRPrinterTypeIconsHolder::printerIconViews()
{
    if (m_viewsBuilt)
        return m_printerIconViews;
    // A flag of its own, because an empty list is a valid result: with both kinds off, testing the
    // list would repeat the build on each call.
    m_viewsBuilt = true;
    QList<QPair<QImage, QImage>> icons;
    // The tick replaces the kind icons whatever the flags say; otherwise cloud stands to the left
    // of Wi-Fi.
    if (m_state == Selected) {
        const QImage tick = platform::NamedImageCache::imageNamed(tickImageName());
        icons << qMakePair(tick, tick);
    } else {
        if (m_showingCloudPrinterIcon)
            icons << qMakePair(cloudPrinterIcon(), QImage());
        if (m_showingWiFiPrinterIcon)
            icons << qMakePair(WiFiPrinterIcon(), QImage());
    }
    for (const auto &[icon, highlighted] : icons)
        if (ImageView *view = printerIconViewWithIcon(icon, highlighted)) {
            m_printerIconViews << view;
            addSubview(view);
        }
    return m_printerIconViews;
}

void KRPrinterTypeIconsHolder::update()
{
    for (ImageView *view : std::as_const(m_printerIconViews)) {
        // deleteLater() waits for the event loop, so the view has to leave its superview here.
        view->removeFromSuperview();
        view->deleteLater();
    }
    m_printerIconViews.clear();
    m_viewsBuilt = false;
    printerIconViews();
    setNeedsLayout();
    layoutIfNeeded();
}

void KRPrinterTypeIconsHolder::layoutSubviews()
{
    View::layoutSubviews();
    qreal x = 0;
    // Zero, not Qt's invalid (-1, -1) size, when there are no views.
    QSizeF required(0, 0);
    for (ImageView *view : printerIconViews()) {
        const QSizeF size = view->frame().size();
        view->setFrame(QRectF(QPointF(x, 0), size));
        // The gap moves x but is not part of the size: icons 20 and 16 wide sit at 0 and 22 and
        // need 38.
        required = QSizeF(x + size.width(), std::max(required.height(), size.height()));
        x += size.width() + kTypeIconsGap;
    }
    m_requiredSize = required;
}

QSizeF KRPrinterTypeIconsHolder::sizeThatFits(const QSizeF &) const
{
    // Runs a real layout despite the const, so the answer fits the current views; the offered size
    // plays no part.
    const_cast<KRPrinterTypeIconsHolder *>(this)->layoutSubviews();
    return m_requiredSize;
}
