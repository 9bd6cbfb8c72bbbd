/*
 * Supplies the phone and tablet panels for one promotion monitor. Static initialisation registers
 * a factory for each device kind under the same monitor class name, so the base can build the
 * matching panel. The tablet class inherits the texts and screen tracking, restyles the labels
 * once the base has loaded them, and places them again after the base layout.
 */
#include "KRMSVCrossPromoViewController.h"

#include "KRMSVCrossPromoMonitor.h"
#include "Sources/ui/MPUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <cmath>

namespace {

// The constant exists for its initialiser: running the lambda performs both registrations without
// an explicit call.
const bool kMSVCrossPromoPanelsRegistered = [] {
    KRCrossPromoViewController::registerViewController(
        [](const KRCrossPromoMonitorPtr &monitor) { return std::make_shared<KRMSVCrossPromoViewController>(monitor); },
        KRMSVCrossPromoMonitor::ClassName, KRCrossPromoViewController::Devices::PhoneOnly);
    KRCrossPromoViewController::registerViewController(
        [](const KRCrossPromoMonitorPtr &monitor) {
            return std::make_shared<KRiPadMSVCrossPromoViewController>(monitor);
        },
        KRMSVCrossPromoMonitor::ClassName, KRCrossPromoViewController::Devices::TabletOnly);
    return true;
}();

} // namespace

QString KRMSVCrossPromoViewController::titleText() const
{
    return platform::localizedString(QStringLiteral("cThereIsPrintServices"));
}

QString KRMSVCrossPromoViewController::subTitleText() const
{
    // The device is tested here, so the tablet subclass needs no override of its own.
    return platform::localizedString(MPUIBuilder::isTablet() ? QStringLiteral("cThereIsPrintLocationsText")
                                                             : QStringLiteral("cThereIsPrintServicesText"));
}

void KRMSVCrossPromoViewController::viewWillAppear(bool animated)
{
    KRCrossPromoViewController::viewWillAppear(animated);
    KRGATracker::trackScreen(QStringLiteral("/printing?promo=msv"));
}

QColor KRiPadMSVCrossPromoViewController::textColor() const
{
    return QColor::fromRgbF(0.4f, 0.4f, 0.4f, 1.0f);
}

void KRiPadMSVCrossPromoViewController::viewDidLoad()
{
    KRMSVCrossPromoViewController::viewDidLoad();
    const auto builder = UIBuilderOrPlain(this);
    for (platform::ui::Label *label : {titleLabel(), subTitleLabel()}) {
        label->setShadowOffset(QSizeF(0, 1));
        label->setShadowColor(Qt::white);
        // Set after the base viewDidLoad(), so the builder's grey replaces a colour given there.
        label->setTextColor(builder->greyTextColor());
        label->setTextAlignment(platform::ui::TextAlignment::Center);
    }
    titleLabel()->setFont(builder->boldDefaultFontOfSize(18));
    subTitleLabel()->setFont(builder->defaultFontOfSize(14));
    view()->sendSubviewToBack(imageView());
}

void KRiPadMSVCrossPromoViewController::layoutViews()
{
    KRMSVCrossPromoViewController::layoutViews();
    if (!titleLabel())
        return;
    const qreal width = view()->frame().width();
    const qreal limit = std::round(width * 0.5);
    // Limits a label to half the view width and centres it: at width 540 the limit is 270, and a
    // label fitting 200 gets x = 270 - 100 = 170.
    const auto place = [&](platform::ui::Label *label, qreal y) {
        const QSizeF fitted = label->sizeThatFits(QSizeF(limit, std::numeric_limits<qreal>::max()));
        const qreal labelWidth = std::min(fitted.width(), limit);
        label->setFrame(QRectF(std::round(width * 0.5 - labelWidth * 0.5), y, labelWidth, fitted.height()));
    };
    place(titleLabel(), 25);
    // Measured from the title's new frame, so the title must be placed first: 22 high, it ends at
    // 47 and the subtitle starts at 57.
    place(subTitleLabel(), titleLabel()->frame().bottom() + 10);
}
