/*
 * Fills a tablet welcome page with a title, a map and four pins, each an icon with its shadow,
 * that fade in as the pager scrolls to the page. setupAnimatableViews() makes the records in
 * drawing order and calls updateAnimatableViews(), which works out their paths from the page
 * width. The paths all end at offset w, so the page is complete when the pager rests on it.
 */
#include "KRiPadMSRWelcomeViewController.h"

#include "platform/Bundle.h"
#include "platform/ui/Label.h"

KRiPadMSRWelcomeViewController::KRiPadMSRWelcomeViewController() = default;
KRiPadMSRWelcomeViewController::~KRiPadMSRWelcomeViewController() = default;

QString KRiPadMSRWelcomeViewController::GANScreenName() const
{
    return screenNameForPage(QStringLiteral("msv"));
}

void KRiPadMSRWelcomeViewController::setup()
{
    KRiPadWelcomeBaseViewController::setup();
    titleLabel()->setText(platform::localizedString(QStringLiteral("cNQPublicPrintLocation")));
    messageLabel()->setText(platform::localizedString(QStringLiteral("cNQPublicPrintLocationsDescription")));
}

void KRiPadMSRWelcomeViewController::viewDidAppear(bool animated)
{
    KRiPadWelcomeBaseViewController::viewDidAppear(animated);
    // Puts the page behind its siblings each time it has appeared; without a superview there is
    // nothing to reorder.
    if (platform::ui::View *superview = view()->superview())
        superview->sendSubviewToBack(view());
}

void KRiPadMSRWelcomeViewController::setupAnimatableViews()
{
    const auto add = [this](const Record &record, double startAlpha) {
        // The title starts opaque; the map, the shadows and the icons start at 0, fully
        // transparent.
        record->setStartAlpha(startAlpha);
        addAnimableView(record, record->view()->frame().size(), QPointF(0, 0));
        return record;
    };
    m_titleHolder = add(std::make_shared<KRWelcomeSubViewHolder>(titleLabel()), 1);
    m_imageHolder = add(imageRecord(QStringLiteral("welcome-map")), 0);
    // The map lies under everything else of the page.
    holderView()->sendSubviewToBack(m_imageHolder->view());
    // Each shadow is added before its icon, so that the icon is drawn over it.
    m_hotelIconShadowHolder = add(imageRecord(QStringLiteral("pin-shadow")), 0);
    m_hotelIconHolder = add(imageRecord(QStringLiteral("welcome-hotel")), 0);
    m_printerIconShadowHolder = add(imageRecord(QStringLiteral("pin-shadow")), 0);
    m_printerIconHolder = add(imageRecord(QStringLiteral("welcome-printer")), 0);
    m_airportIconShadowHolder = add(imageRecord(QStringLiteral("pin-shadow")), 0);
    m_airportIconHolder = add(imageRecord(QStringLiteral("welcome-airport")), 0);
    m_shopIconShadowHolder = add(imageRecord(QStringLiteral("pin-shadow")), 0);
    m_shopIconHolder = add(imageRecord(QStringLiteral("welcome-shop")), 0);
    updateAnimatableViews();
}

void KRiPadMSRWelcomeViewController::updateAnimatableViews()
{
    // The title record is made first and the others before the call from setupAnimatableViews(),
    // so testing it is enough.
    if (!m_titleHolder || !isViewLoaded())
        return;
    const double w = view()->bounds().width();
    const double h = w / 2;
    const auto place = [w](const Record &record, QPointF start, QPointF end, double startOffset) {
        record->setStartPoint(start);
        record->setEndPoint(end);
        record->setStartOffset(startOffset);
        record->setEndOffset(w);
    };
    // A pin travels exactly as far as the pager moves meanwhile, so it stays put on screen while it
    // drops and fades in.
    const auto pin = [&](const Record &record, double startOffset, QPointF end, double startY) {
        // For w = 768, the hotel icon has start offset 576 and end x 246, so it starts at 246 -
        // 192 = 54 and travels 192 points while the pager moves from 576 to 768.
        place(record, { end.x() - (w - startOffset), startY }, end, startOffset);
    };
    const double titleY = titleLabel()->center().y();
    place(m_titleHolder, { 0.78 * w, titleY }, { h, titleY }, 0);
    // The map begins to move at half a page, before the first pin at 0.625 * w.
    place(m_imageHolder, { w, 317 }, { h - 3, 317 }, h);
    // A shadow has the same start and end height, so it only fades in where it lies. It also
    // starts later than its icon: here at 0.875 * w against 0.75 * w, while the icon drops from
    // 142 to 280.
    pin(m_hotelIconShadowHolder, 0.875 * w, { h - 138, 318 }, 318);
    pin(m_hotelIconHolder, 0.75 * w, { h - 138, 280 }, 142);
    pin(m_printerIconShadowHolder, 0.81 * w, { h - 54, 381 }, 381);
    pin(m_printerIconHolder, 0.625 * w, { h - 54, 344 }, 158);
    pin(m_airportIconShadowHolder, 0.9 * w, { h + 8, 274 }, 274);
    pin(m_airportIconHolder, 0.81 * w, { h + 8, 237 }, 131);
    pin(m_shopIconShadowHolder, 0.85 * w, { h + 142, 355 }, 355);
    pin(m_shopIconHolder, 0.69 * w, { h + 142, 318 }, 152);
    // Applies the new paths at the present offset, so that a change of width shows without waiting
    // for the next scroll.
    updateWithContentOffset(currentOffset());
}
