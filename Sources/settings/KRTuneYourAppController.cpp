/*
 * Fills a table with companion applications and opens the one that is tapped. The controller
 * builds its item list on first use, and the row count, cells, heights and taps all read that same
 * list, so a row number is an index into it. A tap goes to openItem(), which picks between the
 * item's scheme and its store address and calls the matching hook first, where the items do their
 * tracking. Store addresses come from the user defaults.
 */
#include "KRTuneYourAppController.h"

#include "Sources/ui/KRResizableTableViewCell.h"
#include "Sources/ui/MPUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "foundation/KRGATracker.h"
#include "foundation/StringExtension.h"
#include "platform/Bundle.h"
#include "platform/NamedImageCache.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

// The same setting name as AppStoreURLKey of the Tonebridge panel, so one stored address serves
// both places.
const QString KRTonebridgeTuneYourAppItem::appStoreURLKey = QStringLiteral("KRTonebridgeAppStoreURL");
const QString KRRefillaTuneYourAppItem::appStoreURLKey = QStringLiteral("KRRefillaAppStoreURL");
const QString KRTuneYourAppController::cellReuseIdentifier = QStringLiteral("TuneYourAppIdentified");

namespace {

// A bare word such as "store" parses as a valid relative URL, so the scheme is required too. An
// unset or unusable setting gives an empty URL, which openItem() takes as nothing to open.
QUrl storeAddressSetting(const QString &key)
{
    const QUrl url(platform::UserDefaults::standard().stringForKey(key));
    return url.isValid() && !url.scheme().isEmpty() ? url : QUrl();
}

} // namespace

// The hooks run before openURL(), so the tracking is recorded before another application comes to
// the front. The store hook runs even when the address turns out to be empty.
void KRTuneYourAppItem::openItem()
{
    auto &application = platform::ui::Application::shared();
    if (application.canOpenURL(appScheme())) {
        willOpenApp();
        application.openURL(appScheme());
        return;
    }
    willOpenAppStoreURL();
    // There is no store sheet here: the store item opens at its address.
    if (const QUrl store = appStoreURL(); !store.isEmpty())
        application.openURL(store);
}

QString KRTonebridgeTuneYourAppItem::text() const
{
    return platform::localizedString(QStringLiteral("cTonebridgeIconPromo"));
}

QImage KRTonebridgeTuneYourAppItem::icon() const
{
    return platform::NamedImageCache::imageNamed(QStringLiteral("Tune-your-app-tonebridge-icon"));
}

QUrl KRTonebridgeTuneYourAppItem::appStoreURL() const
{
    return storeAddressSetting(appStoreURLKey);
}

void KRTonebridgeTuneYourAppItem::willOpenApp()
{
    KRGATracker::trackScreen(QStringLiteral("/promo/tonebridge/app"));
    KRGATracker::trackEventWithCategory(
        QStringLiteral("Printing"), QStringLiteral("Tonebridge"), QStringLiteral("Open"));
}

void KRTonebridgeTuneYourAppItem::willOpenAppStoreURL()
{
    KRGATracker::trackScreen(QStringLiteral("/promo/tonebridge/store"));
    KRGATracker::trackEventWithCategory(
        QStringLiteral("Printing"), QStringLiteral("Tonebridge"), QStringLiteral("Install"));
}

QUrl KRRefillaTuneYourAppItem::suppliesURL(const QString &productNumber, const QString &makeAndModelName,
    const QString &bonjourName, const QString &serialNumber)
{
    QStringList pairs;
    // The pairs hold references to the parameters, not copies, so this table must not outlive the
    // call.
    const std::pair<const char *, const QString &> values[]
        = { { "printer_model_number", productNumber }, { "printer_model_name", makeAndModelName },
              { "printer_bonjour_service_ID", bonjourName }, { "printer_serial_number", serialNumber } };
    for (const auto &[key, value] : values) {
        if (!value.isEmpty())
            pairs << QString::fromLatin1(key) + QLatin1Char('=') + MPExtension::persentEncodedString(value);
    }
    // The values are already percent-encoded, so strict mode parses the text as it stands instead
    // of trying to repair it.
    return QUrl(QStringLiteral("vendlo://view_printer_supplies?") + pairs.join(QLatin1Char('&')), QUrl::StrictMode);
}

QString KRRefillaTuneYourAppItem::text() const
{
    return platform::localizedString(QStringLiteral("cRefillaIconPromo"));
}

QImage KRRefillaTuneYourAppItem::icon() const
{
    return platform::NamedImageCache::imageNamed(QStringLiteral("Tune-your-app-refilla-icon"));
}

QUrl KRRefillaTuneYourAppItem::appStoreURL() const
{
    return storeAddressSetting(appStoreURLKey);
}

void KRRefillaTuneYourAppItem::willOpenApp()
{
    KRGATracker::trackScreen(QStringLiteral("/promo/supplies/app"));
}

void KRRefillaTuneYourAppItem::willOpenAppStoreURL()
{
    KRGATracker::trackScreen(QStringLiteral("/promo/supplies/store"));
}

KRTuneYourAppController::KRTuneYourAppController()
    : KRTableViewController(0)
{ }

// The optional tells "not built yet" from a list, so the items are made once and the returned
// reference stays good as long as the controller lives.
const QList<std::shared_ptr<KRTuneYourAppItem>> &KRTuneYourAppController::apps()
{
    if (!m_apps)
        m_apps = QList<std::shared_ptr<KRTuneYourAppItem>> { std::make_shared<KRTonebridgeTuneYourAppItem>(),
            std::make_shared<KRRefillaTuneYourAppItem>() };
    return *m_apps;
}

void KRTuneYourAppController::viewWillAppear(bool animated)
{
    KRTableViewController::viewWillAppear(animated);
    tableView()->setScrollEnabled(false);
}

int KRTuneYourAppController::numberOfRowsInSection(platform::ui::TableView *, int)
{
    return int(apps().size());
}

// Shared by the displayed cell and the one used for measuring, so that both hold the same text,
// font and icon. It sets these on every call, which replaces what a reused cell showed before. The
// row must already be checked against apps().
void KRTuneYourAppController::setupCell(platform::ui::TableViewCell *cell, int row)
{
    const auto builder = UIBuilderOrPlain(this);
    cell->textLabel()->setBackgroundColor(Qt::transparent);
    cell->textLabel()->setFont(builder->listFontOfSize(15));
    cell->textLabel()->setTextColor(QColor(77, 77, 77));
    cell->textLabel()->setNumberOfLines(0);
    cell->textLabel()->setText(apps()[row]->text());
    cell->imageView()->setImage(apps()[row]->icon());
}

platform::ui::TableViewCell *KRTuneYourAppController::cellForRowAtIndexPath(
    platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath)
{
    // setupCell() indexes the list without a check, so a row outside it has to stop here.
    if (indexPath.row < 0 || indexPath.row >= apps().size())
        return nullptr;
    platform::ui::TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(cellReuseIdentifier);
    if (!cell)
        cell = new KRResizableTableViewCell(platform::ui::TableViewCell::Style::Default, cellReuseIdentifier);
    setupCell(cell, int(indexPath.row));
    UIBuilderOrPlain(this)->setupCell(cell, tableView, indexPath);
    return cell;
}

std::optional<qreal> KRTuneYourAppController::heightForRowAtIndexPath(
    platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= apps().size())
        return tableView->rowHeight();
    // A throwaway cell is filled like the real one and measured at the table's width; 10000 is
    // just a height large enough not to limit wrapped text. The result gets 8 points added and is
    // at least 101: a measured 80 gives 88 and so 101, while 120 gives 128.
    KRResizableTableViewCell cell(platform::ui::TableViewCell::Style::Default, cellReuseIdentifier);
    setupCell(&cell, int(indexPath.row));
    return std::max<qreal>(101, cell.sizeThatFits(QSizeF(tableView->bounds().width(), 10000)).height() + 8);
}

void KRTuneYourAppController::didSelectRowAtIndexPath(
    platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath)
{
    // The highlight is cleared first, also for a row outside the list, which then opens nothing.
    tableView->deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row >= 0 && indexPath.row < apps().size())
        apps()[indexPath.row]->openItem();
}
