/*
 * Turns the start and end events of XML elements under the jobs section into job objects.
 * Attributes are read when an element starts and its text when it ends, so a record that needs
 * both waits in a member between the two events. Repeated elements gather in lists that go to the
 * job when their enclosing element closes. The last job in the list is the one being filled; a job
 * handed in before parsing is filled again if the answer carries its ID.
 */
#include "JobXmlParser.h"

#include "XmlValueReading.h"

using namespace XmlValueReading;

namespace {

// Section is an inline variable defined in the included header, so it is initialised before this
// constant in the same translation unit. The result is "/response/body/jobs/job".
const QString jobElementPath = JobXmlParser::Section + QStringLiteral("/job");
const QString selectedServicePath = QStringLiteral("/services/service");
const QString suggestedServicePath = QStringLiteral("/services/suggestions/service");

// The part of the path below the job element; null outside it.
QString jobRelativePath(const QString &path)
{
    // Null and empty mean different things to the callers: null is a path outside a job, empty is
    // the job element itself. mid() at exactly the string's length gives an empty string that is
    // not null, which keeps the two apart.
    if (!path.startsWith(jobElementPath))
        return QString();
    const QString rest = path.mid(jobElementPath.size());
    // A shared prefix is not enough: ".../jobs/jobx" leaves "x" and is turned away, while
    // ".../jobs/job/status/code" leaves "/status/code" and passes.
    if (!rest.isEmpty() && !rest.startsWith(u'/'))
        return QString();
    return rest;
}

} // namespace

// To be called before parsing starts: the job joins the list as if it had been read, and startJob
// finds it there by its ID. If the answer names another ID, this job stays in the list untouched
// and a new one follows it. A null job is ignored, so the list never holds null and startJob can
// dereference its entries.
void JobXmlParser::setJob(const OVJobPtr &job)
{
    if (job)
        m_jobs.append(job);
}

void JobXmlParser::startJob(const XmlAttributes &attributes)
{
    const QString id = attributes.value(QStringLiteral("id"));
    OVJobPtr job;
    // A job without an ID (or with an empty one) is a job of its own, never an earlier one.
    if (!id.isEmpty()) {
        // The match is taken out here and appended again below, because job() returns the last
        // entry. With jobs A and B held, reading A again leaves B, A, and the elements that follow
        // go to A.
        for (qsizetype i = 0; i < m_jobs.size(); ++i) {
            if (m_jobs.at(i)->jobId() == id) {
                // The job read again becomes the current one, listed once.
                job = m_jobs.takeAt(i);
                break;
            }
        }
    }
    if (!job)
        job = std::make_shared<OVJob>();
    m_jobs.append(job);
    // The gathering lists belong to one job. Without clearing them, the files or messages of the
    // previous job would be handed to this one as well.
    m_historyFileNames.clear();
    m_messages.clear();
    m_suggestedServices.clear();
    m_files.clear();
    job->setJobId(id);
    job->setDirectoryId(attributes.value(QStringLiteral("directory")));
    job->setTimestamp(timestampValue(attributes.value(QStringLiteral("timestamp"))));
    job->setServiceId(attributes.value(QStringLiteral("serviceid")));
}

void JobXmlParser::startElement(const QString &path, const XmlAttributes &attributes)
{
    const QString relative = jobRelativePath(path);
    if (relative.isNull())
        return;
    if (relative.isEmpty()) {
        startJob(attributes);
        return;
    }
    // Fetched before the local reference named job is declared, as that name hides the method from
    // there on. The shared pointer also keeps the object alive while the reference is used.
    const OVJobPtr current = job();
    if (!current)
        return;
    OVJob &job = *current;
    if (relative == QLatin1String("/status/link")) {
        job.setStatusLinkUrl(attributes.value(QStringLiteral("to")));
    } else if (relative == QLatin1String("/sessionid")) {
        job.setSessionPlacement(integerValue(attributes.value(QStringLiteral("placement"))));
        job.setSessionMarker(attributes.value(QStringLiteral("marker")));
    } else if (relative == QLatin1String("/release/type")) {
        job.setReleaseTypeId(integerValue(attributes.value(QStringLiteral("id"))));
        job.setReleaseTypeIcon(decodedValue(attributes.value(QStringLiteral("icon"))));
        job.setReleaseTypeLabel(attributes.value(QStringLiteral("label")));
    } else if (relative == QLatin1String("/release/term")) {
        job.setReleaseTerminalId(integerValue(attributes.value(QStringLiteral("id"))));
        job.setReleaseTerminalIcon(decodedValue(attributes.value(QStringLiteral("icon"))));
    } else if (relative == QLatin1String("/release/payment")) {
        job.setReleasePaymentId(integerValue(attributes.value(QStringLiteral("id"))));
        job.setReleasePaymentIcon(decodedValue(attributes.value(QStringLiteral("icon"))));
    } else if (relative == QLatin1String("/release/code")) {
        job.setReleaseCodeExpiration(timestampValue(attributes.value(QStringLiteral("expiration"))));
        job.setReleaseCodeLabel(attributes.value(QStringLiteral("label")));
    } else if (relative == QLatin1String("/release/user")) {
        job.setReleaseUserExpiration(timestampValue(attributes.value(QStringLiteral("expiration"))));
        job.setReleaseUserLabel(attributes.value(QStringLiteral("label")));
    } else if (relative == QLatin1String("/release/history/session")) {
        job.setHistorySessionReleaseDate(timestampValue(attributes.value(QStringLiteral("releasedat"))));
    } else if (relative == QLatin1String("/release/history/session/serviceinfo")) {
        // A new record for each element, so nothing from an earlier read is left in it. It goes
        // into the job at once, and endElement fills in the name, display and coordinates as their
        // texts arrive.
        auto info = std::make_shared<OVServiceInfo>();
        info->setServiceId(attributes.value(QStringLiteral("id")));
        job.setHistorySessionServiceInfo(info);
    } else if (relative == QLatin1String("/content/files/file")) {
        // The file's name is the element's text, known only at its end. The record therefore waits
        // in m_fileInfo, and the size in m_fileSize, until completeFile joins them.
        m_fileInfo = std::make_shared<OVFileInfo>();
        m_fileInfo->setFileId(numberValue(attributes.value(QStringLiteral("id"))));
        m_fileInfo->setFileReleaseType(attributes.value(QStringLiteral("release")));
        m_fileInfo->setStatus(attributes.value(QStringLiteral("status")));
        m_fileInfo->setReceivedAt(timestampValue(attributes.value(QStringLiteral("receivedat"))));
        m_fileInfo->setRanges(attributes.value(QStringLiteral("ranges")));
        m_fileInfo->setSettings(attributes.value(QStringLiteral("settings")));
        m_fileInfo->setData(attributes.value(QStringLiteral("data")));
        m_fileSize = attributes.value(QStringLiteral("size"));
    } else if (relative == selectedServicePath) {
        // The selected service sits in the job from its start and its children write straight into
        // it. Starting with an empty one means that links from an earlier read are not kept
        // alongside the new ones.
        job.setServiceSelected(std::make_shared<OVServiceInfo>());
    } else if (relative.startsWith(selectedServicePath + u'/')) {
        // Hands on the path below the service, "/links/link" for "/services/service/links/link",
        // so that selected and suggested services share the same two methods.
        if (job.serviceSelected())
            startServiceInfoElement(*job.serviceSelected(), relative.mid(selectedServicePath.size()), attributes);
    } else if (relative == QLatin1String("/services/suggestions")) {
        job.setSuggestionsSource(attributes.value(QStringLiteral("source")));
    } else if (relative == suggestedServicePath) {
        // Unlike the selected service, a suggested one is one of several: it stays in this member
        // while open and joins the list at its end.
        m_suggestedService = std::make_shared<OVServiceInfo>();
    } else if (relative.startsWith(suggestedServicePath + u'/')) {
        if (m_suggestedService)
            startServiceInfoElement(*m_suggestedService, relative.mid(suggestedServicePath.size()), attributes);
    }
}

// Handles the text of finished elements. The job element's own end has an empty relative path and
// changes nothing, so the job stays current until another one starts. Lists are handed over at the
// end of their container: a container that is absent leaves the job's earlier list alone, while an
// empty one hands over an empty list.
void JobXmlParser::endElement(const QString &path, const QString &text)
{
    const QString relative = jobRelativePath(path);
    const OVJobPtr current = job();
    if (relative.isNull() || relative.isEmpty() || !current)
        return;
    OVJob &job = *current;
    if (relative == QLatin1String("/source/application"))
        job.setSourceApplication(text);
    else if (relative == QLatin1String("/source/device"))
        job.setSourceDevice(text);
    else if (relative == QLatin1String("/source/label"))
        job.setSourceLabel(text);
    else if (relative == QLatin1String("/source/description"))
        job.setSourceDescription(text);
    else if (relative == QLatin1String("/source/clienttime"))
        job.setSourceClientTime(timestampValue(text));
    else if (relative == QLatin1String("/status/code"))
        job.setStatusCode(integerValue(text));
    else if (relative == QLatin1String("/status/extendedcode"))
        job.setStatusExtendedCode(numberValue(text));
    else if (relative == QLatin1String("/status/message"))
        job.setStatusMessage(text);
    else if (relative == QLatin1String("/status/detailedmessage"))
        job.setStatusDetailedMessage(text);
    else if (relative == QLatin1String("/status/link"))
        job.setStatusLinkText(decodedValue(text));
    else if (relative == QLatin1String("/sessionid"))
        job.setSessionId(text);
    else if (relative == QLatin1String("/release/type"))
        job.setReleaseTypeText(text);
    else if (relative == QLatin1String("/release/term"))
        job.setReleaseTerminalText(text);
    else if (relative == QLatin1String("/release/payment"))
        job.setReleasePaymentText(text);
    else if (relative == QLatin1String("/release/code"))
        job.setReleaseCode(text);
    else if (relative == QLatin1String("/release/user"))
        job.setReleaseUser(text);
    else if (relative == QLatin1String("/release/history/session/serviceinfo/name")) {
        // The record exists only if its "serviceinfo" start was seen for this job or an earlier
        // read of it; otherwise the text is dropped.
        if (job.historySessionServiceInfo())
            job.historySessionServiceInfo()->setName(text);
    } else if (relative == QLatin1String("/release/history/session/serviceinfo/display")) {
        if (job.historySessionServiceInfo())
            job.historySessionServiceInfo()->setDisplay(text);
    } else if (relative == QLatin1String("/release/history/session/serviceinfo/latitude")) {
        if (job.historySessionServiceInfo())
            job.historySessionServiceInfo()->setGeoLatitude(numberValue(text));
    } else if (relative == QLatin1String("/release/history/session/serviceinfo/longitude")) {
        if (job.historySessionServiceInfo())
            job.historySessionServiceInfo()->setGeoLongitude(numberValue(text));
    } else if (relative == QLatin1String("/release/history/session/files/file"))
        m_historyFileNames.append(text);
    else if (relative == QLatin1String("/release/history/session/files"))
        job.setHistorySessionFileNames(m_historyFileNames);
    else if (relative == QLatin1String("/content/files/file"))
        completeFile(text);
    else if (relative == QLatin1String("/content/files"))
        job.mergeFiles(m_files);
    else if (relative == QLatin1String("/content/message"))
        job.setFileMessage(text);
    else if (relative == QLatin1String("/messages/message"))
        m_messages.append(text);
    else if (relative == QLatin1String("/messages"))
        job.setMessages(m_messages);
    else if (relative.startsWith(selectedServicePath + u'/')) {
        if (job.serviceSelected())
            endServiceInfoElement(*job.serviceSelected(), relative.mid(selectedServicePath.size()), text);
    } else if (relative == suggestedServicePath) {
        // Added once its children have been read, then released, so that a stray child element
        // after it finds no open service to change.
        if (m_suggestedService)
            m_suggestedServices.append(m_suggestedService);
        m_suggestedService.reset();
    } else if (relative.startsWith(suggestedServicePath + u'/')) {
        if (m_suggestedService)
            endServiceInfoElement(*m_suggestedService, relative.mid(suggestedServicePath.size()), text);
    } else if (relative == QLatin1String("/services/suggestions"))
        job.setSuggestedServices(m_suggestedServices);
}

// Only a link needs its start event, since its type and data are attributes. The link stays in
// m_link until its text is known, and info is left unchanged here.
void JobXmlParser::startServiceInfoElement(
    OVServiceInfo &info, const QString &relative, const XmlAttributes &attributes)
{
    if (relative == QLatin1String("/links/link")) {
        m_link = std::make_shared<OVLink>();
        m_link->setType(attributes.value(QStringLiteral("type")));
        m_link->setData(attributes.value(QStringLiteral("data")));
    }
    Q_UNUSED(info);
}

void JobXmlParser::endServiceInfoElement(OVServiceInfo &info, const QString &relative, const QString &text)
{
    // The paths are relative to the service element, as cut by the callers. A path not listed here
    // is ignored, so additional elements in an answer do no harm to the parsing.
    if (relative == QLatin1String("/name"))
        info.setName(text);
    else if (relative == QLatin1String("/display"))
        info.setDisplay(text);
    else if (relative == QLatin1String("/icon"))
        info.setIcon(decodedValue(text));
    else if (relative == QLatin1String("/geolocation/latitude"))
        info.setGeoLatitude(numberValue(text));
    else if (relative == QLatin1String("/geolocation/longitude"))
        info.setGeoLongitude(numberValue(text));
    else if (relative == QLatin1String("/geolocation/distancerank"))
        info.setGeoDistanceRank(numberValue(text));
    else if (relative == QLatin1String("/geolocation/distance"))
        info.setGeoDistance(text);
    else if (relative == QLatin1String("/links/link")) {
        // The link joins the service only when complete. The reset afterwards keeps one link
        // object from being added twice.
        if (m_link) {
            m_link->setText(text);
            info.addLink(m_link);
        }
        m_link.reset();
    }
}

// Finishes the record opened at the start of a "file" element and puts it in m_files. The job
// itself sees the files only when "/content/files" ends and the whole list is merged. Without an
// open record the text is ignored.
void JobXmlParser::completeFile(const QString &text)
{
    if (!m_fileInfo)
        return;
    m_fileInfo->setName(text);
    // Null without a "size" attribute: the job's earlier record then keeps its size (mergeFiles).
    m_fileInfo->setFileSize(m_fileSize);
    m_files.append(m_fileInfo);
    m_fileInfo.reset();
    m_fileSize.clear();
}
