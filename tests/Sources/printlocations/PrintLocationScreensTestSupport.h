/*
 * Builds print locations for screen tests from a LocationSpec. serviceOf turns the spec into a
 * service, printerOf joins that service with a directory and wraps both in a printer, and
 * locationOf does the two in one go. A test that needs more on the service, such as sections made
 * with tagOf and sectionOf, changes it between the first two steps.
 */
#pragma once

#include "KRMSRPrintService.h"
#include "KRMSVPrintServiceDirectory.h"

#include "OVDirectory.h"
#include "OVLink.h"
#include "OVSection.h"
#include "OVService.h"

#include <optional>

namespace printlocationscreens {

// What a print location of the tests has; unset parts stay absent.
struct LocationSpec
{
    // The defaults describe a complete location, so a test sets just the fields it is about.
    QString id = QStringLiteral("svc-1");
    QString name = QStringLiteral("Corner Copy Shop");
    QString display = QStringLiteral("12 Harbour Street");
    QString directoryID = QStringLiteral("dir-1");
    // Empty means unknown, which differs from a distance of 0.
    std::optional<double> distance;
    std::optional<double> latitude;
    std::optional<double> longitude;
    QString phone;
    // The number of disclaimers on the directory; with 0 the loop in printerOf adds none.
    int disclaimers = 0;
};

inline std::shared_ptr<OVSectionTag> tagOf(const QString &label, const QString &text, std::optional<double> order)
{
    auto tag = std::make_shared<OVSectionTag>();
    tag->setLabel(label);
    tag->setText(text);
    tag->setXmlOrder(order);
    return tag;
}

inline OVSectionPtr sectionOf(
    const QString &type, const QString &title, const QList<std::shared_ptr<OVSectionTag>> &tags)
{
    auto section = std::make_shared<OVSection>();
    section->setType(type);
    section->setTitle(title);
    section->setSectionTags(tags);
    return section;
}

inline std::shared_ptr<OVService> serviceOf(const LocationSpec &spec)
{
    auto service = std::make_shared<OVService>();
    service->setServiceId(spec.id);
    service->setName(spec.name);
    service->setDisplay(spec.display);
    service->setDirectoryId(spec.directoryID);
    service->setStatus(QStringLiteral("online"));
    service->setGeoDistance(spec.distance);
    service->setGeoLatitude(spec.latitude);
    service->setGeoLongitude(spec.longitude);
    // An empty phone leaves the links unset, rather than adding a PHONE link without data.
    if (!spec.phone.isEmpty()) {
        auto link = std::make_shared<OVLink>();
        link->setType(QStringLiteral("PHONE"));
        link->setData(spec.phone);
        service->setLinks({ link });
    }
    return service;
}

// Pass the spec that the service was made from: the directory takes its ID from the spec, not from
// the service, and the two would otherwise differ.
inline GBPrinter::Ptr printerOf(const std::shared_ptr<OVService> &service, const LocationSpec &spec)
{
    auto directory = std::make_shared<OVDirectory>();
    directory->setDirectoryId(spec.directoryID);
    for (int i = 0; i < spec.disclaimers; ++i) {
        auto disclaimer = std::make_shared<OVDisclaimer>();
        // Titles count from 1, so two disclaimers are "Terms 1" and "Terms 2" with the same text.
        disclaimer->setTitle(QStringLiteral("Terms %1").arg(i + 1));
        disclaimer->setText(QStringLiteral("Be kind to the staff."));
        directory->addDisclaimer(disclaimer);
    }
    return std::make_shared<GBPrinter>(KRMSVPrintService::create<KRMSRPrintService>(
        service, KRMSVPrintServiceDirectory::createWithOVDirectory(directory)));
}

inline GBPrinter::Ptr locationOf(const LocationSpec &spec)
{
    return printerOf(serviceOf(spec), spec);
}

} // namespace printlocationscreens
