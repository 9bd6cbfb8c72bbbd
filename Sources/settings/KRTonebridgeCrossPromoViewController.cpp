/*
 * Supplies the app-promotion panels, a general one and one for tablets, and registers their
 * factories during static initialization under the monitor's class name. The panels provide the
 * texts, the addresses and whether the app is installed, the last by asking the monitor they were
 * made with. The tablet panel builds on the general one and adds its own text colour and styling.
 */
#include "KRTonebridgeCrossPromoViewController.h"

#include "KRTonebridgeCrossPromoMonitor.h"
#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/MPUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

const bool kTonebridgeCrossPromoPanelsRegistered = [] {
    KRCrossPromoViewController::registerViewController(
        [](const KRCrossPromoMonitorPtr &monitor) -> KRCrossPromoViewControllerPtr {
            return KRTonebridgeCrossPromoViewController::create(monitor);
        },
        KRTonebridgeCrossPromoMonitor::ClassName);
    // The same class name again, but limited to tablets.
    KRCrossPromoViewController::registerViewController(
        [](const KRCrossPromoMonitorPtr &monitor) -> KRCrossPromoViewControllerPtr {
            // The panel's constructor takes any monitor pointer, so the type is checked here, and
            // another kind gets no panel.
            if (!std::dynamic_pointer_cast<KRTonebridgeCrossPromoMonitor>(monitor))
                return nullptr;
            return std::make_shared<KRiPadTonebridgeCrossPromoViewController>(monitor);
        },
        KRTonebridgeCrossPromoMonitor::ClassName, KRCrossPromoViewController::Devices::TabletOnly);
    return true;
}();

} // namespace

QUrl KRCrossPromoPanels::storeAddressSetting(const QString &key)
{
    const QUrl url(platform::UserDefaults::standard().stringForKey(key));
    // A text such as item/5 parses as a valid relative URL but has no scheme, so it yields an
    // empty URL, as does text that doesn't parse.
    return url.isValid() && !url.scheme().isEmpty() ? url : QUrl();
}

void KRCrossPromoPanels::styleTabletCompanionPanel(KRCrossPromoViewController *panel)
{
    const auto builder = UIBuilderOrPlain(panel);
    // The action button is the blue one of the builder's styles, as on the other screens.
    if (auto *styled = dynamic_cast<KRUIBuilder *>(builder.get()))
        styled->setupButton(panel->actionButton(), KRUIBuilder::ButtonStyleBlue);
    else
        builder->setupButton(panel->actionButton());
    // Comes after the button setup, so that it overrides a title shadow set there.
    panel->actionButton()->setTitleShadowColor(Qt::transparent, platform::ui::Control::Normal);
    panel->actionButton()->setTitleShadowColor(Qt::transparent, platform::ui::Control::Disabled);
    for (platform::ui::Label *label : {panel->titleLabel(), panel->subTitleLabel()}) {
        label->setShadowOffset(QSizeF(0, 1));
        label->setShadowColor(Qt::white);
        label->setTextColor(builder->greyTextColor());
        label->setTextAlignment(platform::ui::TextAlignment::Left);
    }
    panel->titleLabel()->setFont(builder->boldDefaultFontOfSize(18));
    panel->subTitleLabel()->setFont(builder->defaultFontOfSize(14));
    // Keeps the image behind the labels and the button where they overlap.
    panel->view()->sendSubviewToBack(panel->imageView());
}

std::shared_ptr<KRTonebridgeCrossPromoViewController> KRTonebridgeCrossPromoViewController::create(
    const KRCrossPromoMonitorPtr &monitor)
{
    if (!std::dynamic_pointer_cast<KRTonebridgeCrossPromoMonitor>(monitor))
        return nullptr;
    return std::make_shared<KRTonebridgeCrossPromoViewController>(monitor);
}

KRTonebridgeCrossPromoViewController::KRTonebridgeCrossPromoViewController(const KRCrossPromoMonitorPtr &monitor)
    : KRCrossPromoViewController(monitor)
{
    setShowActionButton(true);
}

QString KRTonebridgeCrossPromoViewController::titleText() const
{
    return platform::localizedString(QStringLiteral("cScanYourFiles"));
}

QString KRTonebridgeCrossPromoViewController::subTitleText() const
{
    return platform::localizedString(QStringLiteral("cUsingTonebridge"));
}

bool KRTonebridgeCrossPromoViewController::isApplicationInstalled() const
{
    const auto monitor = std::dynamic_pointer_cast<KRTonebridgeCrossPromoMonitor>(this->monitor());
    // A monitor of another type, or none, counts as not installed.
    return monitor && monitor->isTonebridgeInstalled();
}

QUrl KRTonebridgeCrossPromoViewController::applicationURL() const
{
    return KRTonebridgeCrossPromoMonitor::ApplicationURL;
}

QUrl KRTonebridgeCrossPromoViewController::applicationAppStoreURL() const
{
    return KRCrossPromoPanels::storeAddressSetting(AppStoreURLKey);
}

void KRTonebridgeCrossPromoViewController::viewWillAppear(bool animated)
{
    KRCrossPromoViewController::viewWillAppear(animated);
    // Checked first to spare the installation query and the text when tracking is off.
    if (KRGATracker::isTrackingEnabled())
        KRGATracker::trackScreen(QStringLiteral("/printing?promo=tonebridge&installed=%1")
                .arg(isApplicationInstalled() ? QStringLiteral("true") : QStringLiteral("false")));
    // The app may have been installed or removed since the last appearance, so the button title is
    // set again.
    update();
}

void KRTonebridgeCrossPromoViewController::update()
{
    setActionButtonTitle(installButtonTitle());
}

void KRTonebridgeCrossPromoViewController::willOpenApplication()
{
    // Only records the step; the app isn't opened here.
    KRGATracker::trackScreen(QStringLiteral("/promo/tonebridge/app"));
    KRGATracker::trackEventWithCategory(QStringLiteral("Printing"), QStringLiteral("Tonebridge"), QStringLiteral("Open"), 0);
}

void KRTonebridgeCrossPromoViewController::willInstallApplication()
{
    KRGATracker::trackScreen(QStringLiteral("/promo/tonebridge/store"));
    KRGATracker::trackEventWithCategory(
        QStringLiteral("Printing"), QStringLiteral("Tonebridge"), QStringLiteral("Install"), 0);
}

QColor KRiPadTonebridgeCrossPromoViewController::textColor() const
{
    // A medium grey: 0.4 of 255 is 102 for each colour.
    return QColor::fromRgbF(0.4f, 0.4f, 0.4f, 1.0f);
}

void KRiPadTonebridgeCrossPromoViewController::viewDidLoad()
{
    // The base step runs first, so the styling has the last word on the button and labels.
    KRTonebridgeCrossPromoViewController::viewDidLoad();
    KRCrossPromoPanels::styleTabletCompanionPanel(this);
}
