// The printers side of the cloud service stand-in: the account's list, each printer and its
// e-mail address, supported processing elements and status, from the fixture file.
#include "CloudServiceStandIn.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QUrlQuery>

namespace testsupport {

namespace {

// Goes on the document root and again on every Link, so both carry the same version.
const QByteArray printersStandInVersion = "1.04";
// Only printersDocument declares this namespace. The other helpers write the "ns1:" prefix by
// hand, so what they return is a fragment that can be parsed only once it sits inside a
// printersDocument root.
const QByteArray printersStandInNamespace = "http://www.orvio.example/schemas/imaging/con/cloud/onramp/2009/12/20";

// Escapes "<", ">", "&" and the double quote, so the result fits element text as well as the
// quoted Default attribute of printersList. Booleans come out as "true" or "false".
QByteArray printersText(const QVariant &value)
{
    return value.toString().toHtmlEscaped().toUtf8();
}

// The content goes in as it is, since it may be nested elements; plain values have to pass through
// printersText first.
QByteArray printersElement(const QByteArray &name, const QByteArray &content)
{
    return "<ns1:" + name + ">" + content + "</ns1:" + name + ">";
}

// An element for a value the fixture has; nothing for one it lacks.
QByteArray printersOptional(const QByteArray &name, const QVariant &value)
{
    // A key missing from the map yields an invalid QVariant and so no element, while an empty
    // string is valid and yields an empty element.
    return value.isValid() ? printersElement(name, printersText(value)) : QByteArray();
}

// The href is a path from the server's root, without scheme or host, so a client has to resolve it
// against the service's address. It is not escaped here.
QByteArray printersLink(const QByteArray &href)
{
    return "<ns1:Link ns1:version=\"" + printersStandInVersion + "\">" + printersElement("href", href) + "</ns1:Link>";
}

QByteArray printersDocument(const QByteArray &root, const QByteArray &content)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ns1:" + root + " xmlns:ns1=\"" + printersStandInNamespace
        + "\" ns1:version=\"" + printersStandInVersion + "\">" + content + "</ns1:" + root + ">";
}

// With the sizes A4 and A5 and the default A4, this gives a list element with ns1:Default="A4"
// holding one item element for each size, in the fixture's order.
QByteArray printersList(
    const QByteArray &list, const QByteArray &item, const QVariant &values, const QVariant &defaultValue = {})
{
    // A list the fixture lacks leaves no trace, even if a default is given; a list that is there
    // but empty still gives its empty element.
    if (!values.isValid())
        return {};
    QByteArray xml = "<ns1:" + list;
    if (defaultValue.isValid())
        xml += " ns1:Default=\"" + printersText(defaultValue) + "\"";
    xml += ">";
    for (const QVariant &value : values.toList())
        xml += printersElement(item, printersText(value));
    return xml + "</ns1:" + list + ">";
}

// "Printer" becomes "application/com.nq.orvio.common.Printer+xml". answerPrinters passes this to
// the header check, so the type depends on the resource asked for.
QByteArray printersMediaType(const QByteArray &type)
{
    return "application/com.nq.orvio.common." + type + "+xml";
}

// Ends in a slash because callers append the sub-resource's name directly. The ID is neither
// percent-encoded nor escaped for XML, so fixture IDs have to be plain path characters.
QByteArray printerPath(const QVariantMap &printer)
{
    return CloudServiceStandIn::PrintersPath + printer.value("id").toString().toUtf8() + "/";
}

QByteArray printerProcessingElements(const QVariantMap &printer)
{
    QByteArray bins;
    for (const QVariant &entry : printer.value("inputBins").toList()) {
        const QVariantMap bin = entry.toMap();
        bins += "<ns1:InputBin>" + printersOptional("InputBinType", bin.value("type"))
            + printersOptional("Plex", bin.value("plex")) + printersOptional("Name", bin.value("name"))
            + printersList("MediaSizeNamesSupported", "Name", bin.value("sizes"), bin.value("defaultSize"))
            + printersList("MediaTypesSupported", "Type", bin.value("types"), bin.value("defaultType"))
            + "</ns1:InputBin>";
    }
    QByteArray content = printersLink(printerPath(printer) + "supportedprocessingelements/");
    // Tests for the key rather than for content: a printer with an empty list of bins answers an
    // empty InputBins, one without the key answers none.
    if (printer.contains("inputBins"))
        content += printersElement("InputBins", bins);
    content += printersList("Margins", "Margin", printer.value("margins"))
        + printersList("PrintQualities", "PQ", printer.value("qualities"))
        + printersList("Colors", "Color", printer.value("colors"));
    return content;
}

// A fixture printer without a status gives an empty map here, and the answer then holds just the
// link.
QByteArray printerStatus(const QVariantMap &printer)
{
    const QVariantMap status = printer.value("status").toMap();
    return printersLink(printerPath(printer) + "status/") + printersOptional("PrinterState", status.value("state"))
        + printersOptional("QueuedJobCount", status.value("queuedJobs"))
        + printersOptional("ConnectionState", status.value("connection"))
        + printersOptional("PrinterIsAcceptingJobs", status.value("acceptingJobs"));
}

QByteArray printerDescription(const QVariantMap &printer)
{
    const QByteArray path = printerPath(printer);
    const QVariantMap location = printer.value("location").toMap();
    const QVariantMap geo = printer.value("geoLocation").toMap();
    QByteArray content = printersLink(path);
    // The address is a resource of its own, reached through its link.
    content += "<ns1:PrinterEmailAddress>" + printersLink(path + "emailaddress/") + "</ns1:PrinterEmailAddress>";
    content += printersOptional("PrinterInfo", printer.value("info"));
    if (!location.isEmpty()) {
        QByteArray fields;
        // The names serve both as fixture keys and as element names. They are listed here to fix
        // the order of the elements, which walking the map would make alphabetical.
        for (const char *key : { "StreetAddress1", "StreetAddress2", "City", "State", "Country", "PostalCode" })
            fields += printersOptional(key, location.value(QString::fromLatin1(key)));
        content += printersElement("PrinterLocation", fields);
    }
    if (!geo.isEmpty())
        content += printersElement("PrinterGeoLocation",
            printersOptional("Latitude", geo.value("Latitude"))
                + printersOptional("Longitude", geo.value("Longitude")));
    // ConnectionState is read from the status map, so a change through setPrinterState shows in
    // the printer's description as well as in its status.
    content += printersOptional("PrinterMakeAndModel", printer.value("makeAndModel"))
        + printersOptional("PrinterName", printer.value("name"))
        + printersOptional("PrinterModelNumber", printer.value("modelNumber"))
        + printersOptional("PrinterSerialNumber", printer.value("serialNumber"))
        + printersOptional("PrinterId", printer.value("id"))
        + printersOptional("UILanguage", printer.value("UILanguage"))
        + printersOptional("ConnectionState", printer.value("status").toMap().value("connection"));
    return content;
}

// The short form used in lists; its link leads to the full Printer resource.
QByteArray printerReference(const QVariantMap &printer)
{
    return "<ns1:PrinterReference>" + printersLink(printerPath(printer))
        + printersOptional("PrinterName", printer.value("name"))
        + printersOptional("PrinterModelNumber", printer.value("modelNumber"))
        + printersOptional("PrinterSerialNumber", printer.value("serialNumber")) + "</ns1:PrinterReference>";
}

// The answer's type is plain application/xml, whichever media type the request was checked for.
HttpResponse printersXML(const QByteArray &root, const QByteArray &content)
{
    return LocalHttpServer::text(200, printersDocument(root, content), "application/xml; charset=utf-8");
}

} // namespace

// Takes no lock, so it has to run before requests can arrive, and only once, as it appends to the
// account's list. When the file can't be opened it returns silently: lists are then empty and each
// printer asked for answers 404.
void CloudServiceStandIn::loadPrinterFixtures()
{
    const QString folder = QString::fromLocal8Bit(qgetenv("ORVIO_SOURCE_DIR"));
    QFile file(folder + QStringLiteral("/tests/support/cloud-printer-fixtures/printers.json"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    m_fixturePrinters = QJsonDocument::fromJson(file.readAll()).toVariant().toMap().value("printers").toList();
    for (const QVariant &printer : std::as_const(m_fixturePrinters))
        if (printer.toMap().value("inAccount").toBool())
            m_accountPrinters.append(printer.toMap().value("id").toString());
}

// IDs are not checked against the fixtures. An unknown one is skipped when the list is answered,
// and one given twice is listed twice.
void CloudServiceStandIn::setAccountPrinters(const QStringList &printerIDs)
{
    QMutexLocker lock(&m_mutex);
    m_accountPrinters = printerIDs;
}

QStringList CloudServiceStandIn::fixturePrinterIDs() const
{
    QMutexLocker lock(&m_mutex);
    QStringList ids;
    for (const QVariant &printer : m_fixturePrinters)
        ids.append(printer.toMap().value("id").toString());
    return ids;
}

// Changes the state and connection alone; the queued job count and whether jobs are accepted stay
// as the fixture has them. An unknown ID changes nothing.
void CloudServiceStandIn::setPrinterState(const QString &printerID, const QString &state, bool online)
{
    QMutexLocker lock(&m_mutex);
    for (QVariant &entry : m_fixturePrinters) {
        QVariantMap printer = entry.toMap();
        if (printer.value("id").toString() != printerID)
            continue;
        QVariantMap status = printer.value("status").toMap();
        status.insert("state", state);
        status.insert("connection", online ? "Online" : "Offline");
        // toMap() gives copies, so the changed status has to go back into the printer and the
        // printer back into the list, or the change would be lost.
        printer.insert("status", status);
        entry = printer;
    }
}

// Empty for an unknown printer and for one whose fixture has no address.
QString CloudServiceStandIn::printerEmail(const QString &printerID) const
{
    QMutexLocker lock(&m_mutex);
    for (const QVariant &printer : m_fixturePrinters)
        if (printer.toMap().value("id").toString() == printerID)
            return printer.toMap().value("email").toString();
    return {};
}

// Works in three steps: the path picks the root element's name, that name picks the media type the
// headers are checked for, and the body is then built under the lock.
HttpResponse CloudServiceStandIn::answerPrinters(const HttpRequest &request, const QList<QByteArray> &segments)
{
    // GET / (the account's list, or with "?emailid=" the printers of that address); GET /id/ ;
    // GET /id/emailaddress/ ; GET /id/supportedprocessingelements/ ; GET /id/status/
    const QByteArray what = segments.value(1);
    // Stays empty for a path that fits no resource, which the check below turns into a 404.
    QByteArray root;
    if (segments.isEmpty())
        root = "Printers";
    else if (segments.size() == 1)
        root = "Printer";
    else if (segments.size() == 2 && what == "emailaddress")
        root = "PrinterEmailAddress";
    else if (segments.size() == 2 && what == "supportedprocessingelements")
        root = "PrinterSupportedProcessingElements";
    else if (segments.size() == 2 && what == "status")
        root = "PrinterStatus";
    // Comes before the header and token check, so an unknown path or another method answers 404
    // even to a request with a bad token.
    if (root.isEmpty() || request.method != "GET")
        return refuse(404, "Not found", QStringLiteral("no such printer resource"));
    if (auto refused = checkServiceRequest(request, printersMediaType(root)))
        return *refused;

    // Locked only after the refusals above are done. QMutex is not recursive, so nothing called
    // from here on may lock it again.
    QMutexLocker lock(&m_mutex);
    m_lastRefusal.clear();
    if (segments.isEmpty()) {
        const qsizetype query = request.target.indexOf('?');
        // The target still holds the raw query: "?emailid=p%2B1" is cut after the question mark
        // and read as "p+1". Without a query the parameters are empty.
        const QUrlQuery parameters(QString::fromUtf8(query < 0 ? QByteArray() : request.target.mid(query + 1)));
        // Asks for the parameter's presence, not its value, so an empty "emailid=" is still a
        // search by address and doesn't return the account's list.
        const bool byEmail = parameters.hasQueryItem(QStringLiteral("emailid"));
        const QString email = parameters.queryItemValue(QStringLiteral("emailid"), QUrl::FullyDecoded);
        QByteArray references;
        if (byEmail) {
            // Searches every fixture printer, in the account's list or not. An address nobody has
            // gives an empty list with status 200, not a 404.
            for (const QVariant &entry : std::as_const(m_fixturePrinters))
                if (entry.toMap().value("email").toString() == email)
                    references += printerReference(entry.toMap());
        } else {
            // The account's list is the outer loop, so the answer keeps the order given to
            // setAccountPrinters rather than the fixture file's.
            for (const QString &id : std::as_const(m_accountPrinters))
                for (const QVariant &entry : std::as_const(m_fixturePrinters))
                    if (entry.toMap().value("id").toString() == id)
                        references += printerReference(entry.toMap());
        }
        return printersXML(root, references);
    }
    const QString id = QString::fromUtf8(segments.at(0));
    // Looks through all fixtures, so a printer taken off the account's list can still be read by
    // its link.
    for (const QVariant &entry : std::as_const(m_fixturePrinters)) {
        const QVariantMap printer = entry.toMap();
        if (printer.value("id").toString() != id)
            continue;
        if (root == "Printer")
            return printersXML(root, printerDescription(printer));
        if (root == "PrinterEmailAddress")
            return printersXML(root,
                printersLink(printerPath(printer) + "emailaddress/")
                    + printersOptional("EmailAddress", printer.value("email")));
        if (root == "PrinterSupportedProcessingElements")
            return printersXML(root, printerProcessingElements(printer));
        // PrinterStatus is the one root left at this point.
        return printersXML(root, printerStatus(printer));
    }
    // Set directly because the lock is already held; it replaces the empty text stored when the
    // request passed its checks.
    m_lastRefusal = QStringLiteral("no such printer");
    return LocalHttpServer::text(404, "Not found");
}

} // namespace testsupport
