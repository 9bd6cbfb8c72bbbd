#pragma once

#include "OVService.h"

#include "Sources/ui/KRTableViewSection.h"
#include "Sources/ui/KRTableViewSectionElement.h"
#include "Spoolcraft/PrintService/core/GBPrinter.h"

#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <memory>
#include <optional>
#include <vector>

// A table section about one print location.
class KRMSVPrinterTableViewSection : public KRTableViewSection
{
    Q_OBJECT

public:
    KRMSVPrinterTableViewSection() = default;
    // Whether the printer is a print location (the sections' initialisers refuse others).
    static bool acceptsPrinter(const GBPrinter::Ptr &printer);

    const GBPrinter::Ptr &MSVPrinter() const { return m_printer; }

protected:
    explicit KRMSVPrinterTableViewSection(GBPrinter::Ptr printer)
        : m_printer(std::move(printer))
    { }

private:
    GBPrinter::Ptr m_printer;
};

// One action row about a print location.
class KRMSVPrinterInfoSectionElement : public KRTableViewSectionElement
{
public:
    const GBPrinter::Ptr &MSVPrinter() const { return m_printer; }

protected:
    explicit KRMSVPrinterInfoSectionElement(GBPrinter::Ptr printer)
        : m_printer(std::move(printer))
    { }

private:
    GBPrinter::Ptr m_printer;
};

// The distance from the user; the row opens the location in the maps application.
class KRMSVPrinterInfoDistanceSectionElement : public KRMSVPrinterInfoSectionElement
{
public:
    // None unless the printer is a print location with a distance.
    static std::unique_ptr<KRMSVPrinterInfoDistanceSectionElement> create(const GBPrinter::Ptr &printer);

    // Metres as kilometres, or miles where the locale does not use the metric system.
    static float localDistance(double metres);
    // "geo:" with the location's latitude and longitude, named with its name; empty without a
    // position.
    static QUrl mapsURLForPrinter(const GBPrinter &printer);
    // Asks the application to open the location's maps URL.
    static bool openInMaps(const GBPrinter &printer);

    platform::ui::TableViewCell *cell() override;
    platform::ui::TableViewCell *cellInTableView(platform::ui::TableView *tableView) override;
    std::shared_ptr<platform::ui::ViewController> contentSourceViewController() override;

private:
    using KRMSVPrinterInfoSectionElement::KRMSVPrinterInfoSectionElement;
};

// The phone number; the row calls it.
class KRMSVPrinterInfoPhoneSectionElement : public KRMSVPrinterInfoSectionElement
{
public:
    // None unless the printer is a print location with a phone number.
    static std::unique_ptr<KRMSVPrinterInfoPhoneSectionElement> create(const GBPrinter::Ptr &printer);

    // "tel:" and the number without brackets, spaces and hyphens; empty when anything but
    // digits, "+", "*" and "#" remains, so that nothing else reaches the dialler.
    static QUrl phoneURLForNumber(const QString &phone);
    QUrl phoneURL() const;

    platform::ui::TableViewCell *cell() override;
    platform::ui::TableViewCell *cellInTableView(platform::ui::TableView *tableView) override;
    std::shared_ptr<platform::ui::ViewController> contentSourceViewController() override;

private:
    using KRMSVPrinterInfoSectionElement::KRMSVPrinterInfoSectionElement;
};

// The distance and phone rows of a print location, and the factory of its info sections.
class KRMSVPrinterInfoTableViewSection : public KRMSVPrinterTableViewSection
{
    Q_OBJECT

public:
    // None unless the printer is a print location with a distance or a phone number.
    static std::shared_ptr<KRMSVPrinterInfoTableViewSection> create(const GBPrinter::Ptr &printer);

    // The info section when it has a row, then the sections of the location's service.
    static QList<std::shared_ptr<KRTableViewSection>> sectionsForMSVPrinter(
        const GBPrinter::Ptr &printer, const QStringList &excludeTypes);
    // One section per service section not of an excluded type and with tags, by title (untitled
    // last).
    static QList<std::shared_ptr<KRTableViewSection>> sectionsForMSVService(
        const std::shared_ptr<OVService> &service, const QStringList &excludeTypes);

    explicit KRMSVPrinterInfoTableViewSection(GBPrinter::Ptr printer)
        : KRMSVPrinterTableViewSection(std::move(printer))
    { }
    ~KRMSVPrinterInfoTableViewSection() override;

    // Made on first use.
    const std::vector<std::unique_ptr<KRMSVPrinterInfoSectionElement>> &elements();

    void updateAnimated(bool animated) override;
    quint64 numberOfRows() const override;
    platform::ui::TableViewCell *cellForRowIndex(quint64 row, platform::ui::TableView *tableView) override;
    std::shared_ptr<platform::ui::ViewController> contentViewControllerForRowAtIndex(quint64 row) override;

private:
    std::optional<std::vector<std::unique_ptr<KRMSVPrinterInfoSectionElement>>> m_elements;
};
