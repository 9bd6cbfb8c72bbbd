/*
 * Turns the service list of an answer into OVService objects as the elements open and close. A
 * starting service is appended to the list at once, and what follows is written to the last entry
 * until the next service starts. Attributes are taken in startElement and texts in endElement, so
 * segments, release fields, tags and links are filled in two steps. The section, tag and link
 * members remember the object opened last, for the child or the text that comes later.
 */
#include "ServicesXmlParser.h"

#include "XmlValueReading.h"

using namespace XmlValueReading;

namespace {

// Cuts the section prefix off, so "/response/body/services/service/name" becomes "/service/name".
// A path outside the section gives a null text, which the callers use to skip it.
QString servicesRelativePath(const QString &path)
{
    if (!path.startsWith(ServicesXmlParser::Section))
        return QString();
    return path.mid(ServicesXmlParser::Section.size());
}

} // namespace

// Creates an object for each opening service, section, tag or link and reads its attributes;
// segment and release elements have no object of their own and write straight to the service.
void ServicesXmlParser::startElement(const QString &path, const XmlAttributes &attributes)
{
    const QString relative = servicesRelativePath(path);
    if (relative == QLatin1String("/service")) {
        auto service = std::make_shared<OVService>();
        service->setServiceId(attributes.value(QStringLiteral("id")));
        service->setDirectoryId(attributes.value(QStringLiteral("directory")));
        service->setStatus(attributes.value(QStringLiteral("status")));
        service->setServiceHash(attributes.value(QStringLiteral("hash")));
        service->setSettings(attributes.value(QStringLiteral("settings")));
        service->setContent(attributes.value(QStringLiteral("content")));
        service->setTop(numberValue(attributes.value(QStringLiteral("top"))));
        service->setPopularity(numberValue(attributes.value(QStringLiteral("popularity"))));
        // A "top" that reads as 0 counts as no rank. Services with "top" missing, 3 and missing
        // get the orders 10, 3 and 11, as the counter moves on only for unranked ones.
        const qint32 top = integerValue(attributes.value(QStringLiteral("top")));
        if (top != 0)
            service->setXmlOrder(service->top());
        else
            service->setXmlOrder(m_serviceCounter++);
        // Appended before its children are read, so that they find it through last().
        m_services.append(service);
        return;
    }
    if (m_services.isEmpty() || relative.isNull())
        return;
    // The reference points into the list and holds because nothing below appends to m_services.
    const OVServicePtr &service = m_services.last();
    if (relative == QLatin1String("/service/segment")) {
        service->setSegmentType(integerValue(attributes.value(QStringLiteral("type"))));
        // The segment's text is not known yet; endElement sets it.
        service->setSegmentIcon(decodedValue(attributes.value(QStringLiteral("icon"))));
    } else if (relative == QLatin1String("/service/release/type")) {
        service->setReleaseTypeId(integerValue(attributes.value(QStringLiteral("id"))));
        service->setReleaseTypeIcon(decodedValue(attributes.value(QStringLiteral("icon"))));
    } else if (relative == QLatin1String("/service/release/term")) {
        service->setReleaseTerminalId(integerValue(attributes.value(QStringLiteral("id"))));
        service->setReleaseTerminalIcon(decodedValue(attributes.value(QStringLiteral("icon"))));
    } else if (relative == QLatin1String("/service/release/payment")) {
        service->setReleasePaymentId(integerValue(attributes.value(QStringLiteral("id"))));
        service->setReleasePaymentIcon(decodedValue(attributes.value(QStringLiteral("icon"))));
    } else if (relative == QLatin1String("/service/sections/section")) {
        m_section = std::make_shared<OVSection>();
        m_section->setType(attributes.value(QStringLiteral("type")));
        m_section->setTitle(attributes.value(QStringLiteral("title")));
        m_section->setIcon(attributes.value(QStringLiteral("icon")));
        // The service and m_section share the object, so tags added later show up in the service
        // too.
        service->addSection(m_section);
        // Tag order restarts in each section: its first tag gets 0, the second 1.
        m_tagCounter = 0;
    } else if (relative == QLatin1String("/service/sections/section/tag")) {
        m_sectionTag = std::make_shared<OVSectionTag>();
        m_sectionTag->setLabel(attributes.value(QStringLiteral("label")));
        m_sectionTag->setXmlOrder(m_tagCounter++);
        if (m_section)
            m_section->addSectionTag(m_sectionTag);
    } else if (relative == QLatin1String("/service/links/link")) {
        m_link = std::make_shared<OVLink>();
        m_link->setType(attributes.value(QStringLiteral("type")));
        m_link->setData(decodedValue(attributes.value(QStringLiteral("data"))));
        service->addLink(m_link);
    }
}

// Stores the text of a closed element by comparing the whole relative path, so "/service/name" and
// "/service/company/name" do not mix. Paths without a match are passed over.
void ServicesXmlParser::endElement(const QString &path, const QString &text)
{
    const QString relative = servicesRelativePath(path);
    // Also guards last() below, which must not be called on an empty list.
    if (m_services.isEmpty() || relative.isNull())
        return;
    // Services do not sit inside each other in the paths handled here, so the last entry is the
    // one whose child is closing.
    OVService &service = *m_services.last();
    if (relative == QLatin1String("/service/name"))
        service.setName(text);
    else if (relative == QLatin1String("/service/display"))
        service.setDisplay(text);
    else if (relative == QLatin1String("/service/icon"))
        service.setIcon(decodedValue(text));
    else if (relative == QLatin1String("/service/smallicon"))
        service.setSmallIcon(decodedValue(text));
    else if (relative == QLatin1String("/service/brand"))
        service.setBrand(decodedValue(text));
    else if (relative == QLatin1String("/service/segment"))
        service.setSegmentText(text);
    else if (relative == QLatin1String("/service/geolocation/latitude"))
        service.setGeoLatitude(numberValue(text));
    else if (relative == QLatin1String("/service/geolocation/longitude"))
        service.setGeoLongitude(numberValue(text));
    else if (relative == QLatin1String("/service/geolocation/distance"))
        service.setGeoDistance(numberValue(text));
    else if (relative == QLatin1String("/service/geolocation/distancerank"))
        service.setGeoDistanceRank(integerValue(text));
    else if (relative == QLatin1String("/service/connection/type"))
        service.setConnectionType(integerValue(text));
    else if (relative == QLatin1String("/service/connection/data"))
        service.setConnectionData(text);
    else if (relative == QLatin1String("/service/company/name"))
        service.setCompanyName(text);
    else if (relative == QLatin1String("/service/company/department"))
        service.setCompanyDepartment(text);
    else if (relative == QLatin1String("/service/company/organization"))
        service.setCompanyOrganization(text);
    else if (relative == QLatin1String("/service/company/logo"))
        service.setCompanyLogo(text);
    else if (relative == QLatin1String("/service/release/type"))
        service.setReleaseTypeText(text);
    else if (relative == QLatin1String("/service/release/term"))
        service.setReleaseTerminalText(text);
    else if (relative == QLatin1String("/service/release/payment"))
        service.setReleasePaymentText(text);
    else if (relative == QLatin1String("/service/sections/section/tag")) {
        // The tag's start element created this object with its label and gave it to the section;
        // the text completes it.
        if (m_sectionTag)
            m_sectionTag->setText(text);
    } else if (relative == QLatin1String("/service/device/color"))
        service.setDeviceColor(text == QLatin1String("yes"));
    else if (relative == QLatin1String("/service/device/modelname"))
        service.setDeviceModelName(text);
    else if (relative == QLatin1String("/service/device/type"))
        service.setDeviceType(integerValue(text));
    else if (relative == QLatin1String("/service/device/network/host"))
        service.setNetworkHost(text);
    else if (relative == QLatin1String("/service/device/network/hoststatus"))
        service.setNetworkHostStatus(text);
    else if (relative == QLatin1String("/service/device/network/contentaccount"))
        service.setNetworkContentAccount(text);
    else if (relative == QLatin1String("/service/links/link")) {
        // Completes the link that startElement already added to the service.
        if (m_link)
            m_link->setText(text);
    }
}
