/*
 * Shows the print location chosen for a job as up to three rows: the service, its distance from
 * the user and its phone number. Rows are built lazily: the first cells() call runs buildCells(),
 * and a new location drops them and asks for a reload, which builds them again. The accessory type
 * links building and tapping: a disclosure indicator marks a row as selectable, and
 * contentViewControllerForRowAtIndex() then opens a map or phone address. The section listens to
 * the shared location and icon managers for its whole life.
 */
#include "KRMSVInfoSection.h"

#include "KRInterfaceConditions.h"
#include "KRMSVPrintLocationSections.h"
#include "MPUIManager.h"

#include "Sources/printers/GBPrinterIconPrinter.h"
#include "platform/Bundle.h"
#include "platform/Locale.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

#include <QtCore/QRegularExpression>

#include <cmath>

using namespace platform::ui;

KRMSVInfoSection::KRMSVInfoSection(const std::shared_ptr<OVJob> &job, const std::shared_ptr<OVUser> &user)
    : m_MSVJob(job)
    , m_MSVUser(user)
{
    // Joins before starting, so that an update sent during the start is not missed. The destructor
    // undoes both, keeping the starts and stops of the shared manager in balance.
    KRLocationManager::sharedManager().addDelegate(this);
    KRLocationManager::sharedManager().start();
}

KRMSVInfoSection::~KRMSVInfoSection()
{
    // The icon manager was given this object as delegate; a pending request must not answer to a
    // destroyed section.
    MPPrinterIconManager::sharedPrinterIconManager().cancelForDelegate(this);
    KRLocationManager::sharedManager().removeDelegate(this);
    KRLocationManager::sharedManager().stop();
}

std::shared_ptr<OVService> KRMSVInfoSection::MSVService() const
{
    // Null without a printer; the callers then fall back on the job's selected service or leave
    // their row out.
    return m_printer ? KRMSVPrintLocationSections::shared().MSVServiceForPrinter(*m_printer) : nullptr;
}

QColor KRMSVInfoSection::textColor() const
{
    return isPad() ? grey(75) : UIBuilderOrPlain(this)->labelTextDefaultColor();
}

QUrl KRMSVInfoSection::phoneURLFromString(const QString &text)
{
    // Brackets, spaces and hyphens only group the digits for the eye.
    QString number = text;
    // "+1 (555) 010-0123" becomes "+15550100123". Only these four characters are dropped, so a
    // number written with dots or letters fails the match below and gives an empty URL, as does
    // empty text.
    number.remove(QRegularExpression(QStringLiteral("[() -]")));
    static const QRegularExpression callable(QStringLiteral("^[0-9+*#]+$"));
    if (!callable.match(number).hasMatch())
        return QUrl();
    // "#" would start a fragment: it goes percent-encoded.
    number.replace(QLatin1Char('#'), QStringLiteral("%23"));
    // "*100#" ends up as "tel:*100%23".
    return QUrl(QStringLiteral("tel:") + number, QUrl::StrictMode);
}

QUrl KRMSVInfoSection::mapURL(std::optional<double> latitude, std::optional<double> longitude, const QString &name)
{
    // Both values must be present before they are read. The limits themselves, 90 and 180 degrees,
    // are accepted; NaN and infinity are not.
    if (!latitude || !longitude || !std::isfinite(*latitude) || !std::isfinite(*longitude) || std::abs(*latitude) > 90
        || std::abs(*longitude) > 180)
        return QUrl();
    // Fixed notation with six decimals avoids an exponent for values close to zero, such as
    // 0.00001.
    const QString point = QString::number(*latitude, 'f', 6) + QLatin1Char(',') + QString::number(*longitude, 'f', 6);
    QString query = QStringLiteral("q=") + point;
    // The name is percent-encoded because a bracket, "&" or "#" in it would otherwise end the
    // label or the query. The point 52.5, 13.4 named "Main Hall" gives
    // geo:52.500000,13.400000?q=52.500000,13.400000(Main%20Hall).
    if (!name.isEmpty())
        query += QLatin1Char('(') + QString::fromLatin1(QUrl::toPercentEncoding(name)) + QLatin1Char(')');
    QUrl url(QStringLiteral("geo:") + point);
    url.setQuery(query, QUrl::StrictMode);
    return url;
}

// Prefers the distance that the service itself reports, in metres, and otherwise measures from the
// user's location to the selected service's coordinates. The result 0 stands for unknown, so
// distanceCell() makes no row for it.
float KRMSVInfoSection::distanceInKilometres() const
{
    if (const auto service = MSVService(); service && service->geoDistance())
        return float(*service->geoDistance() / 1000.0);
    const auto selected = m_MSVJob ? m_MSVJob->serviceSelected() : nullptr;
    if (!selected || !selected->geoLatitude() || !selected->geoLongitude())
        return 0;
    const platform::LocationPtr here = KRLocationManager::sharedManager().location();
    if (!here || !here->coordinate.isValid())
        return 0;
    const QGeoCoordinate there(*selected->geoLatitude(), *selected->geoLongitude());
    if (!there.isValid())
        return 0;
    return float(here->coordinate.distanceTo(there) / 1000.0);
}

// Makes the cell and its styling once, then answers the kept one. The name set here is
// provisional: buildCells() writes the text again on each build, because a reused cell may hold an
// older one.
TableViewCell *KRMSVInfoSection::serviceCell()
{
    if (!m_serviceCell) {
        auto *cell = KRMSVPrintLocationSections::shared().newInfoSectionCell(TableViewCell::Style::Subtitle);
        const auto builder = UIBuilderOrPlain(this);
        const auto selected = m_MSVJob ? m_MSVJob->serviceSelected() : nullptr;
        cell->textLabel()->setText(selected ? selected->name() : QString());
        cell->textLabel()->setTextColor(textColor());
        if (isPad()) {
            cell->textLabel()->setFont(builder->boldDefaultFontOfSize(16));
            if (Label *detail = cell->detailTextLabel()) {
                detail->setFont(builder->defaultFontOfSize(12));
                detail->setTextColor(grey(150));
            }
        } else {
            cell->setIndentationLevel(1);
            cell->setIndentationWidth(4);
            cell->textLabel()->setFont(builder->boldDefaultFontOfSize(14));
            cell->textLabel()->setHighlightedTextColor(Qt::white);
            if (Label *detail = cell->detailTextLabel()) {
                detail->setFont(builder->defaultFontOfSize(14));
                detail->setTextColor(QColor(129, 149, 172));
                detail->setHighlightedTextColor(Qt::white);
            }
        }
        m_serviceCell = cell;
    }
    return m_serviceCell;
}

TableViewCell *KRMSVInfoSection::distanceCell()
{
    if (m_distanceCell)
        return m_distanceCell;
    const float kilometres = distanceInKilometres();
    if (kilometres == 0)
        return nullptr;
    auto *cell = KRMSVPrintLocationSections::shared().newInfoSectionCell(TableViewCell::Style::Default);
    cell->imageView()->setImage(platform::NamedImageCache::imageNamed(QStringLiteral("Location_icon")));
    cell->imageView()->setHighlightedImage(
        platform::NamedImageCache::imageNamed(QStringLiteral("Location_icon-Pressed")));
    const bool metric = platform::Locale::usesMetricSystem();
    // A distance of 1234 metres arrives here as 1.234 and is shown as "1.23" where metric units
    // are used; elsewhere it is converted to miles first, with its own text.
    const double value = metric ? double(kilometres) : double(kilometres) * KilometresToMiles;
    cell->textLabel()->setText(
        platform::localizedString(metric ? QStringLiteral("cDistanceKmFromYouLabelText")
                                         : QStringLiteral("cDistanceMiFromYouLabelText"))
            .arg(QString::number(value, 'f', 2)));
    cell->textLabel()->setTextColor(textColor());
    cell->textLabel()->setFont(UIBuilderOrPlain(this)->defaultFontOfSize(16));
    if (!isPad())
        cell->textLabel()->setHighlightedTextColor(Qt::white);
    cell->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
    m_distanceCell = cell;
    return cell;
}

TableViewCell *KRMSVInfoSection::phoneCell()
{
    if (m_phoneCell)
        return m_phoneCell;
    const auto service = MSVService();
    if (!service)
        return nullptr;
    // The first PHONE link that has data wins; null links and empty ones are passed over.
    QString number;
    for (const auto &link : service->links()) {
        if (link && link->type() == QLatin1String("PHONE") && !link->data().isEmpty()) {
            number = link->data();
            break;
        }
    }
    if (number.isEmpty())
        return nullptr;
    auto *cell = KRMSVPrintLocationSections::shared().newInfoSectionCell(TableViewCell::Style::Default);
    cell->imageView()->setImage(platform::NamedImageCache::imageNamed(QStringLiteral("Phone_icon")));
    cell->imageView()->setHighlightedImage(platform::NamedImageCache::imageNamed(QStringLiteral("Phone_icon-Pressed")));
    cell->textLabel()->setText(number);
    cell->textLabel()->setTextColor(textColor());
    cell->textLabel()->setFont(UIBuilderOrPlain(this)->defaultFontOfSize(16));
    if (!isPad())
        cell->textLabel()->setHighlightedTextColor(Qt::white);
    // The number is shown even when it cannot be dialled. The indicator appears only if the text
    // makes a valid address and the platform can open it, and without the indicator the row cannot
    // be selected.
    const QUrl url = phoneURLFromString(number);
    const bool callable = url.isValid() && platform::ui::Application::shared().canOpenURL(url);
    cell->setAccessoryType(
        callable ? TableViewCell::AccessoryType::DisclosureIndicator : TableViewCell::AccessoryType::None);
    m_phoneCell = cell;
    return cell;
}

void KRMSVInfoSection::buildCells()
{
    // Set before the work starts, so that a cells() call made while building does not begin a
    // second build.
    m_built = true;
    const auto service = MSVService();
    QList<TableViewCell *> rows;
    TableViewCell *service_ = serviceCell();
    // A named service from the printer gives the full set of rows. Otherwise the job's selected
    // service supplies the name, and the phone row is not tried.
    if (service && !service->name().isEmpty()) {
        service_->textLabel()->setText(service->name());
        if (Label *detail = service_->detailTextLabel())
            detail->setText(service->display());
        // The image returned now is shown straight away; one obtained later comes through
        // printerIconManagerDidObtainIcon().
        if (m_printer)
            service_->imageView()->setImage(MPPrinterIconManager::sharedPrinterIconManager().iconForPrinter(
                GBPrinterIconPrinter::forPrinter(m_printer), MPPrinterIconSizeSmall, this));
        TableViewCell *distance = distanceCell();
        TableViewCell *phone = phoneCell();
        // The service row can be hidden only when another row remains, so the section is never
        // empty in this branch.
        if (m_showsServiceCell || (!distance && !phone))
            rows << service_;
        if (distance)
            rows << distance;
        if (phone)
            rows << phone;
        // A row left out is not kept.
        if (!rows.contains(service_))
            delete m_serviceCell.data();
    } else {
        const auto selected = m_MSVJob ? m_MSVJob->serviceSelected() : nullptr;
        service_->textLabel()->setText(selected ? selected->name() : QString());
        rows << service_;
        if (TableViewCell *distance = distanceCell())
            rows << distance;
    }
    setCells(rows);
}

// Clearing m_built is what makes the next cells() call build again; emptying the list alone would
// leave the section without rows.
void KRMSVInfoSection::dropCells()
{
    m_built = false;
    setCells({});
}

QList<TableViewCell *> KRMSVInfoSection::cells() const
{
    // Building is put off until the rows are wanted, so the printer and the service row setting
    // are read then. The cast is needed because this const getter fills the section on first use.
    if (!m_built)
        const_cast<KRMSVInfoSection *>(this)->buildCells();
    return KRTableViewSection::cells();
}

bool KRMSVInfoSection::canSelectCellatIndex(quint64 row, TableView *)
{
    const auto rows = cells();
    if (row >= quint64(rows.size()) || !rows.at(qsizetype(row)))
        return false;
    // The indicator is the only test, so a row given one for decoration would become selectable.
    return rows.at(qsizetype(row))->accessoryType() == TableViewCell::AccessoryType::DisclosureIndicator;
}

// The answer is null in every case: a tap leaves for another application through openURL() instead
// of pushing a screen.
std::shared_ptr<ViewController> KRMSVInfoSection::contentViewControllerForRowAtIndex(quint64 row)
{
    const auto rows = cells();
    if (row >= quint64(rows.size()))
        return nullptr;
    TableViewCell *cell = rows.at(qsizetype(row));
    // The null check matters, since a null cell would compare equal to a phone or distance cell
    // that was not made.
    if (cell && cell == m_phoneCell) {
        const QUrl url = phoneURLFromString(cell->textLabel()->text());
        if (url.isValid())
            platform::ui::Application::shared().openURL(url);
    } else if (cell && cell == m_distanceCell) {
        const auto selected = m_MSVJob ? m_MSVJob->serviceSelected() : nullptr;
        const QUrl url = selected ? mapURL(selected->geoLatitude(), selected->geoLongitude(), selected->name()) : QUrl();
        if (url.isValid())
            platform::ui::Application::shared().openURL(url);
    }
    return nullptr;
}

void KRMSVInfoSection::locationManagerDidUpdateLocation(KRLocationManager *, const platform::LocationPtr &)
{
    // The distance may have changed, or be known for the first time, which adds a row. The rows
    // are dropped before the reload is asked for, so that the table does not read the old ones.
    dropCells();
    notifyDelegateNeedsReload();
}

void KRMSVInfoSection::printerIconManagerDidObtainIcon(
    MPPrinterIconManager *, const QImage &icon, int size, const MPPrinterIconPrinterPtr &printer)
{
    // Answers for another size or another printer are ignored, as is one that comes when there is
    // no service cell to show it.
    if (size != MPPrinterIconSizeSmall || !GBPrinterIconPrinter::isIconFor(printer, m_printer) || !m_serviceCell)
        return;
    m_serviceCell->imageView()->setImage(icon);
    notifyDelegateNeedsReload();
}

// Messages

KRMessagesSection::KRMessagesSection(const QStringList &messages)
{
    // All messages share one cell, a line each, with no limit on lines; cellHeightForRowIndex()
    // gives it the room.
    auto *cell = new TableViewCell(TableViewCell::Style::Default, QStringLiteral("KRMessagesSectionCellIdentifier"));
    cell->textLabel()->setText(messages.join(QLatin1Char('\n')));
    cell->textLabel()->setNumberOfLines(0);
    cell->textLabel()->setTextAlignment(TextAlignment::Left);
    const auto builder = UIBuilderOrPlain(this);
    if (isPad()) {
        cell->textLabel()->setFont(builder->defaultFontOfSize(15));
        cell->textLabel()->setTextColor(QColor(76, 75, 78));
        cell->setIndentationLevel(1);
        cell->setIndentationWidth(4);
    } else {
        cell->textLabel()->setFont(builder->defaultFontOfSize(14));
        cell->textLabel()->setTextColor(builder->labelTextDefaultColor());
    }
    setCells({ cell });
}

qreal KRMessagesSection::cellHeightForRowIndex(quint64 row, TableView *tableView)
{
    const auto rows = cells();
    // For an empty list the first test is true for any row, so first() is not reached.
    if (row >= quint64(rows.size()) || !rows.first())
        return KRTableViewSection::cellHeightForRowIndex(row, tableView);
    TableViewCell *cell = rows.first();
    // Leaves 40 for the side margins: a table 320 wide gives the text 280, the same as the value
    // used without a table.
    const qreal width = tableView ? tableView->bounds().width() - 40 : 280;
    // The huge height lets the text wrap freely, and the width is kept from going negative in a
    // table narrower than 40.
    const qreal text = cell->textLabel()->sizeThatFits(QSizeF(std::max<qreal>(width, 0), 1e6)).height();
    // A text 34 high gives a row of 58 on a tablet and 66 on a phone.
    return text + (isPad() ? 24 : 32);
}
