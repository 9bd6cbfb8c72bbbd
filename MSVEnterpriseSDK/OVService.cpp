/*
 * Builds sample service objects in memory, each with one contact section and one phone link, so
 * that callers get populated records without asking a server. The single service and the list
 * share one builder driven by an index, so the single one has the same values as the first of the
 * list. Every call makes new objects, so changing one result leaves the others as they were.
 */
#include "OVService.h"

namespace {

OVServicePtr makeTestService(int index)
{
    auto service = std::make_shared<OVService>();
    service->setServiceId(QStringLiteral("test-service-%1").arg(index));
    // Even indexes, 0 included, fall in the first directory and odd ones in the second, so the
    // list alternates between them.
    service->setDirectoryId(index % 2 ? QStringLiteral("test-directory-2") : QStringLiteral("test-directory-1"));
    service->setStatus(QStringLiteral("online"));
    service->setServiceHash(QStringLiteral("test-hash-%1").arg(index));
    service->setContent(QStringLiteral("pdf,jpg,png,doc,docx,txt"));
    service->setXmlOrder(10 + index);
    service->setName(QStringLiteral("Print Shop %1").arg(index + 1));
    service->setDisplay(QStringLiteral("%1 Main Street, Springfield").arg(10 + index));
    service->setGeoLatitude(47.37 + index * 0.01);
    service->setGeoLongitude(8.54 + index * 0.01);
    service->setGeoDistance(350.0 * (index + 1));
    service->setGeoDistanceRank(index + 1);
    service->setReleaseTypeId(1);
    service->setReleaseTypeText(QStringLiteral("Release code"));
    // Indexes 0, 3, 6 and 9 are without colour, so a list holds both kinds.
    service->setDeviceColor(index % 3 != 0);
    service->setDeviceModelName(QStringLiteral("Office Laser %1").arg(100 * (index + 1)));
    service->setNetworkHost(QStringLiteral("print%1.example.org").arg(index + 1));

    auto section = std::make_shared<OVSection>();
    section->setType(QStringLiteral("CONTACT"));
    section->setTitle(QStringLiteral("Contact"));
    auto tag = std::make_shared<OVSectionTag>();
    tag->setLabel(QStringLiteral("Phone"));
    // Padded to two digits: index 3 gives "+1 555 0103", the same number as the link's
    // "tel:+15550103" below. The two agree for indexes 0 to 9, the range used here.
    tag->setText(QStringLiteral("+1 555 01%1").arg(index, 2, 10, QLatin1Char('0')));
    tag->setXmlOrder(0);
    section->addSectionTag(tag);
    service->addSection(section);

    auto link = std::make_shared<OVLink>();
    link->setType(QStringLiteral("PHONE"));
    link->setData(QStringLiteral("tel:+1555010%1").arg(index));
    link->setText(tag->text());
    service->addLink(link);
    return service;
}

} // namespace

OVServicePtr OVService::testService()
{
    return makeTestService(0);
}

QList<OVServicePtr> OVService::testServices()
{
    QList<OVServicePtr> services;
    for (int i = 0; i < 10; ++i)
        services.append(makeTestService(i));
    return services;
}
