/*
 * Presents the supplies promotion for phone and tablet and sends the user to the app or its store
 * page. Both panels are registered under the monitor's class name during static initialisation,
 * one per device kind. A panel draws on its monitor for the title, the installed state and the
 * printer whose details go into the app's address. The open and install hooks here do nothing but
 * tracking.
 */
#include "KRVendloCrossPromoViewController.h"

#include "KRTonebridgeCrossPromoViewController.h"
#include "KRVendloCrossPromoMonitor.h"
#include "TRAKPrinterAdditions.h"
#include "foundation/KRGATracker.h"
#include "foundation/StringExtension.h"
#include "platform/Bundle.h"

#include <utility>

namespace {

// The constant exists for the side effect of its initialiser, which registers both factories
// without a call from elsewhere.
const bool kVendloCrossPromoPanelsRegistered = [] {
    KRCrossPromoViewController::registerViewController(
        [](const KRCrossPromoMonitorPtr &monitor) -> KRCrossPromoViewControllerPtr {
            return KRVendloCrossPromoViewController::create(monitor);
        },
        KRVendloCrossPromoMonitor::ClassName, KRCrossPromoViewController::Devices::PhoneOnly);
    KRCrossPromoViewController::registerViewController(
        [](const KRCrossPromoMonitorPtr &monitor) -> KRCrossPromoViewControllerPtr {
            // The check is repeated here because create() would make the phone panel.
            if (!std::dynamic_pointer_cast<KRVendloCrossPromoMonitor>(monitor))
                return nullptr;
            return std::make_shared<KRiPadVendloCrossPromoViewController>(monitor);
        },
        KRVendloCrossPromoMonitor::ClassName, KRCrossPromoViewController::Devices::TabletOnly);
    return true;
}();

} // namespace

std::shared_ptr<KRVendloCrossPromoViewController> KRVendloCrossPromoViewController::create(
    const KRCrossPromoMonitorPtr &monitor)
{
    // The cast also fails for a null monitor, so that gives no panel either.
    if (!std::dynamic_pointer_cast<KRVendloCrossPromoMonitor>(monitor))
        return nullptr;
    return std::make_shared<KRVendloCrossPromoViewController>(monitor);
}

KRVendloCrossPromoViewController::KRVendloCrossPromoViewController(const KRCrossPromoMonitorPtr &monitor)
    : KRCrossPromoViewController(monitor)
{
    setShowActionButton(true);
    // The constructor is public and may get a monitor of another kind; the null check then falls
    // back to the general ink title.
    const auto vendlo = std::dynamic_pointer_cast<KRVendloCrossPromoMonitor>(monitor);
    m_titleText = platform::localizedString(vendlo && vendlo->hasMissingCartridge()
            ? QStringLiteral("cWeDetectInkMissingCartridge")
            : QStringLiteral("cWeDetectInk"));
}

QString KRVendloCrossPromoViewController::subTitleText() const
{
    return platform::localizedString(QStringLiteral("cWeDetectInkDescription"));
}

// Asks the system through the monitor on every call, so the answer does not wait for the monitor's
// next timed check.
bool KRVendloCrossPromoViewController::isApplicationInstalled() const
{
    const auto vendlo = std::dynamic_pointer_cast<KRVendloCrossPromoMonitor>(monitor());
    return vendlo && vendlo->isVendloInstalled();
}

// For a printer with model name "X 1" and no other values, and a space encoded as %20, the query
// is "printer_model_name=X%201". Without a monitor or printer the address ends at the question
// mark.
QUrl KRVendloCrossPromoViewController::applicationURL() const
{
    const GBPrinter::Ptr printer = monitor() ? monitor()->printer() : nullptr;
    QStringList pairs;
    if (printer) {
        const std::pair<QString, QString> values[] = {
            {QStringLiteral("printer_model_number"), printer->productNumber()},
            {QStringLiteral("printer_model_name"), printer->makeAndModelName()},
            {QStringLiteral("printer_bonjour_service_ID"), TRAKPrinterAdditions::TRAKBonjourName(*printer)},
            {QStringLiteral("printer_serial_number"), printer->serialNumber()},
        };
        // Both texts are put in by a single arg() call, so a percent sequence in an encoded value
        // is not taken for a place marker.
        for (const auto &[key, value] : values)
            if (!value.isEmpty())
                pairs << QStringLiteral("%1=%2").arg(key, MPExtension::persentEncodedString(value));
    }
    // Strict mode keeps the encoded values as they are; the tolerant mode would try to correct
    // them.
    return QUrl(QStringLiteral("vendlo://view_printer_supplies?") + pairs.join(QLatin1Char('&')), QUrl::StrictMode);
}

QUrl KRVendloCrossPromoViewController::applicationAppStoreURL() const
{
    return KRCrossPromoPanels::storeAddressSetting(AppStoreURLKey);
}

void KRVendloCrossPromoViewController::viewWillAppear(bool animated)
{
    KRCrossPromoViewController::viewWillAppear(animated);
    // The installed state is looked up for the screen name only while tracking is on.
    if (KRGATracker::isTrackingEnabled())
        KRGATracker::trackScreen(QStringLiteral("/printing?promo=supplies&installed=%1")
                .arg(isApplicationInstalled() ? QStringLiteral("true") : QStringLiteral("false")));
    // Runs on each appearance, since the app may have been installed or removed while the panel
    // was out of sight.
    update();
}

// Refreshes the button alone; the title keeps the text picked in the constructor.
void KRVendloCrossPromoViewController::update()
{
    setActionButtonTitle(installButtonTitle());
}

void KRVendloCrossPromoViewController::willOpenApplication()
{
    KRGATracker::trackScreen(QStringLiteral("/promo/supplies/app"));
    KRGATracker::trackEventWithCategory(QStringLiteral("Printing"), QStringLiteral("Supplies"), QStringLiteral("Open"), 0);
}

void KRVendloCrossPromoViewController::willInstallApplication()
{
    KRGATracker::trackScreen(QStringLiteral("/promo/supplies/store"));
    KRGATracker::trackEventWithCategory(
        QStringLiteral("Printing"), QStringLiteral("Supplies"), QStringLiteral("Install"), 0);
}

// A mid grey: 0.4 of 255 is 102 in each channel, fully opaque.
QColor KRiPadVendloCrossPromoViewController::textColor() const
{
    return QColor::fromRgbF(0.4f, 0.4f, 0.4f, 1.0f);
}

void KRiPadVendloCrossPromoViewController::viewDidLoad()
{
    // The base loads first, so the tablet styling is applied on top of its setup and not
    // overwritten by it.
    KRVendloCrossPromoViewController::viewDidLoad();
    KRCrossPromoPanels::styleTabletCompanionPanel(this);
}
