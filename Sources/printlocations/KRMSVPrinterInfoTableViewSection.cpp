/*
 * Builds the table sections that describe one print location. The info section makes its distance
 * and phone rows on first use and hands cell requests and row choices on to them; choosing a row
 * opens a URL and gives the table no screen to show. The section factory puts that info section
 * first and adds the sections of the location's service, sorted by title. The factories test the
 * printer before reading from it, and the rows read its values again whenever a cell is filled.
 */
#include "KRMSVPrinterInfoTableViewSection.h"
#include "GBPrinterMSVServiceAdditions.h"
#include "KRMSVPrinterInfoSectionTableViewSection.h"

#include "platform/Bundle.h"
#include "platform/Locale.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>

using platform::ui::TableView;
using platform::ui::TableViewCell;
using Accessory = platform::ui::TableViewCell::AccessoryType;

// False for a null printer too, so callers can dereference the printer once this has returned
// true.
bool KRMSVPrinterTableViewSection::acceptsPrinter(const GBPrinter::Ptr &printer)
{
    return printer && GBPrinterMSVAdditions::isMSVPrinter(*printer);
}

// Distance.

std::unique_ptr<KRMSVPrinterInfoDistanceSectionElement> KRMSVPrinterInfoDistanceSectionElement::create(
    const GBPrinter::Ptr &printer)
{
    // The order matters: the distance is read through the pointer, which is known to be non-null
    // only after the first test.
    if (!KRMSVPrinterTableViewSection::acceptsPrinter(printer) || !GBPrinterMSVAdditions::distance(*printer))
        return nullptr;
    return std::unique_ptr<KRMSVPrinterInfoDistanceSectionElement>(new KRMSVPrinterInfoDistanceSectionElement(printer));
}

float KRMSVPrinterInfoDistanceSectionElement::localDistance(double metres)
{
    // 2500 metres give 2.5 kilometres, or about 1.55 miles.
    float distance = float(metres) / 1000.0f;
    if (!platform::Locale::usesMetricSystem())
        distance = float(double(distance) * 0.621371192237334);
    return distance;
}

QUrl KRMSVPrinterInfoDistanceSectionElement::mapsURLForPrinter(const GBPrinter &printer)
{
    const auto latitude = GBPrinterMSVAdditions::latitude(printer);
    const auto longitude = GBPrinterMSVAdditions::longitude(printer);
    // A coordinate that is missing, infinite or not a number gives an empty URL, which openInMaps
    // takes as nothing to open.
    if (!latitude || !longitude || !std::isfinite(*latitude) || !std::isfinite(*longitude))
        return {};
    // Ten significant digits leave at least seven decimals for values up to 180, so 13.404954 is
    // written unchanged.
    const QString position
        = QStringLiteral("%1,%2").arg(QString::number(*latitude, 'g', 10), QString::number(*longitude, 'g', 10));
    QUrl url;
    url.setScheme(QStringLiteral("geo"));
    url.setPath(position);
    // The pin's label goes in brackets after the position; the name is percent-encoded.
    const QString name = printer.name();
    // The position is repeated in the query, because the label belongs to the query's position and
    // not to the path. Encoding covers brackets and "&" as well, so a name cannot close the label
    // early or start another query item: "Copy & Print" becomes "Copy%20%26%20Print".
    url.setQuery(QStringLiteral("q=%1(%2)")
                     .arg(position, QString::fromLatin1(QUrl::toPercentEncoding(name))),
        QUrl::StrictMode);
    return url;
}

bool KRMSVPrinterInfoDistanceSectionElement::openInMaps(const GBPrinter &printer)
{
    const QUrl url = mapsURLForPrinter(printer);
    return !url.isEmpty() && platform::ui::Application::shared().openURL(url);
}

TableViewCell *KRMSVPrinterInfoDistanceSectionElement::cell()
{
    // The qualified call reads the cell kept by the base class; a plain cell() would call this
    // method again without end. The cell is made once, and cellInTableView fills in what can
    // change.
    if (!KRTableViewSectionElement::cell()) {
        auto *made = new TableViewCell(TableViewCell::Style::Default);
        made->setAccessoryType(Accessory::None);
        made->imageView()->setImage(platform::NamedImageCache::imageNamed(QStringLiteral("Location_icon")));
        setCell(made);
    }
    return KRTableViewSectionElement::cell();
}

TableViewCell *KRMSVPrinterInfoDistanceSectionElement::cellInTableView(TableView *)
{
    TableViewCell *made = cell();
    // Read anew on each request, as the distance may have changed or gone since the row was made.
    // Without one the text is empty.
    const auto metres = GBPrinterMSVAdditions::distance(*MSVPrinter());
    const QString format = platform::localizedString(platform::Locale::usesMetricSystem()
            ? QStringLiteral("cDistanceKmFromYouLabelText")
            : QStringLiteral("cDistanceMiFromYouLabelText"));
    made->textLabel()->setText(
        metres ? format.arg(QString::number(double(localDistance(*metres)), 'f', 2)) : QString());
    made->setAccessoryType(Accessory::DisclosureIndicator);
    return made;
}

std::shared_ptr<platform::ui::ViewController> KRMSVPrinterInfoDistanceSectionElement::contentSourceViewController()
{
    // Choosing the row acts at once, and the null result means there is no screen to show.
    openInMaps(*MSVPrinter());
    return nullptr;
}

// Phone.

std::unique_ptr<KRMSVPrinterInfoPhoneSectionElement> KRMSVPrinterInfoPhoneSectionElement::create(
    const GBPrinter::Ptr &printer)
{
    if (!KRMSVPrinterTableViewSection::acceptsPrinter(printer) || GBPrinterMSVAdditions::phone(*printer).isEmpty())
        return nullptr;
    return std::unique_ptr<KRMSVPrinterInfoPhoneSectionElement>(new KRMSVPrinterInfoPhoneSectionElement(printer));
}

// Keeps the dialable characters in their order: "(030) 123-45" becomes "tel:03012345". One
// character outside the accepted set, such as the "x" in "555 x12", refuses the whole number,
// since leaving it out would dial a different one.
QUrl KRMSVPrinterInfoPhoneSectionElement::phoneURLForNumber(const QString &phone)
{
    QString number;
    for (const QChar c : phone) {
        if (c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char(' ') || c == QLatin1Char('-'))
            continue;
        const bool dialable = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+')
            || c == QLatin1Char('*') || c == QLatin1Char('#');
        if (!dialable)
            return {};
        number.append(c);
    }
    // Input made up of separators alone, such as "( ) -", ends here with nothing to dial.
    if (number.isEmpty())
        return {};
    // The number goes in the path ("tel:" and the number): as an authority ("tel://") the URL
    // parser reads it as a host, turning digits into an address and refusing "+" and "*".
    QUrl url;
    url.setScheme(QStringLiteral("tel"));
    // The number is plain text, not encoded text, so a "#" stays part of the path and is written
    // as "%23" instead of starting a fragment.
    url.setPath(number, QUrl::DecodedMode);
    return url.isValid() ? url : QUrl();
}

QUrl KRMSVPrinterInfoPhoneSectionElement::phoneURL() const
{
    return phoneURLForNumber(GBPrinterMSVAdditions::phone(*MSVPrinter()));
}

TableViewCell *KRMSVPrinterInfoPhoneSectionElement::cell()
{
    if (!KRTableViewSectionElement::cell()) {
        auto *made = new TableViewCell(TableViewCell::Style::Default);
        made->imageView()->setImage(platform::NamedImageCache::imageNamed(QStringLiteral("Phone_icon")));
        setCell(made);
    }
    return KRTableViewSectionElement::cell();
}

TableViewCell *KRMSVPrinterInfoPhoneSectionElement::cellInTableView(TableView *)
{
    TableViewCell *made = cell();
    made->textLabel()->setText(GBPrinterMSVAdditions::phone(*MSVPrinter()));
    const QUrl url = phoneURL();
    // The arrow appears when the system reports that it can open the URL; otherwise the row still
    // shows the number, without an arrow.
    const bool callable = !url.isEmpty() && platform::ui::Application::shared().canOpenURL(url);
    made->setAccessoryType(callable ? Accessory::DisclosureIndicator : Accessory::None);
    return made;
}

std::shared_ptr<platform::ui::ViewController> KRMSVPrinterInfoPhoneSectionElement::contentSourceViewController()
{
    const QUrl url = phoneURL();
    if (!url.isEmpty())
        platform::ui::Application::shared().openURL(url);
    return nullptr;
}

// Info section.

std::shared_ptr<KRMSVPrinterInfoTableViewSection> KRMSVPrinterInfoTableViewSection::create(const GBPrinter::Ptr &printer)
{
    if (!acceptsPrinter(printer))
        return nullptr;
    auto section = std::make_shared<KRMSVPrinterInfoTableViewSection>(printer);
    // This call already builds the rows, so a section that passes the test has them ready for the
    // table.
    if (section->elements().empty())
        return nullptr;
    return section;
}

KRMSVPrinterInfoTableViewSection::~KRMSVPrinterInfoTableViewSection() = default;

QList<std::shared_ptr<KRTableViewSection>> KRMSVPrinterInfoTableViewSection::sectionsForMSVPrinter(
    const GBPrinter::Ptr &printer, const QStringList &excludeTypes)
{
    QList<std::shared_ptr<KRTableViewSection>> sections;
    if (auto info = create(printer))
        sections << info;
    if (acceptsPrinter(printer)) {
        // A location without a service needs no test here, as sectionsForMSVService gives an empty
        // list for null.
        if (const auto location = GBPrinterMSVAdditions::MSVPrintService(*printer))
            sections << sectionsForMSVService(location->service(), excludeTypes);
    }
    return sections;
}

QList<std::shared_ptr<KRTableViewSection>> KRMSVPrinterInfoTableViewSection::sectionsForMSVService(
    const std::shared_ptr<OVService> &service, const QStringList &excludeTypes)
{
    QList<std::shared_ptr<KRTableViewSection>> sections;
    if (!service)
        return sections;
    QList<OVSectionPtr> ordered;
    // Null sections are dropped before sorting, because the comparison dereferences both sides.
    for (const OVSectionPtr &section : service->sections())
        if (section)
            ordered << section;
    // The stable sort keeps sections with equal titles, and the untitled ones, in the service's
    // own order.
    std::stable_sort(ordered.begin(), ordered.end(), [](const OVSectionPtr &a, const OVSectionPtr &b) {
        // When just one title is empty, the titled section goes first: "", "Prices", "Hours"
        // become "Hours", "Prices", "". A plain comparison would put the empty title at the front.
        if (a->title().isEmpty() != b->title().isEmpty())
            return b->title().isEmpty();
        // Compares character codes, not by the rules of a language, so "Zone" comes before
        // "access".
        return a->title().compare(b->title()) < 0;
    });
    for (const OVSectionPtr &section : std::as_const(ordered)) {
        if (excludeTypes.contains(section->type()))
            continue;
        if (auto made = KRMSVPrinterInfoSectionTableViewSection::create(section))
            sections << made;
    }
    return sections;
}

const std::vector<std::unique_ptr<KRMSVPrinterInfoSectionElement>> &KRMSVPrinterInfoTableViewSection::elements()
{
    // An unset optional means not built yet, while an empty vector means built without rows; a
    // location that has neither value is therefore not examined again on each call.
    if (!m_elements) {
        m_elements.emplace();
        if (auto distance = KRMSVPrinterInfoDistanceSectionElement::create(MSVPrinter()))
            m_elements->push_back(std::move(distance));
        if (auto phone = KRMSVPrinterInfoPhoneSectionElement::create(MSVPrinter()))
            m_elements->push_back(std::move(phone));
    }
    return *m_elements;
}

void KRMSVPrinterInfoTableViewSection::updateAnimated(bool)
{
    // Destroys the row elements, and the next call that needs them builds them from the printer's
    // current values. A reference obtained from elements() must not be kept across this call.
    m_elements.reset();
}

quint64 KRMSVPrinterInfoTableViewSection::numberOfRows() const
{
    // Counting builds the rows, as reading them would.
    return quint64(const_cast<KRMSVPrinterInfoTableViewSection *>(this)->elements().size());
}

TableViewCell *KRMSVPrinterInfoTableViewSection::cellForRowIndex(quint64 row, TableView *tableView)
{
    const auto &rows = elements();
    return row < rows.size() ? rows[size_t(row)]->cellInTableView(tableView) : nullptr;
}

std::shared_ptr<platform::ui::ViewController> KRMSVPrinterInfoTableViewSection::contentViewControllerForRowAtIndex(
    quint64 row)
{
    const auto &rows = elements();
    return row < rows.size() ? rows[size_t(row)]->contentSourceViewController() : nullptr;
}
