#include "TryStandIns.h"

#include "BoxServiceStandIn.h"
#include "DropboxServiceStandIn.h"
#include "GoogleDriveServiceStandIn.h"
#include "NoteStoreStandIn.h"
#include "OneDriveServiceStandIn.h"
#include "PrintLocationsStandIn.h"
#include "SocialGraphStandIn.h"
#include "TestSupport.h"

#include "platform/GeoLocation.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QRegularExpression>

namespace testsupport::trycontent {

namespace {

// Wraps the body in the service's response envelope. The body goes in as it is, so callers escape
// their texts first. The status is the HTTP one alone: a created job answers 201 while the code
// inside the envelope stays 0.
StandInAnswer locationsXml(const QString &body, int status = 200)
{
    return { status,
        ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><response><header><status><code>0</code>"
         "<severity>0</severity></status></header><body>"
            + body + "</body></response>")
            .toUtf8(),
        "application/xml", {} };
}

// Covers the angle brackets, the ampersand and the double quote, so "Print & Copy" becomes "Print
// &amp; Copy". Apply it once per text, since a second pass would escape the ampersand again.
QString escapedXml(const QString &text)
{
    return text.toHtmlEscaped();
}

// One search result. The id is inserted unescaped, so it must hold no markup characters; the rank
// is the caller's to assign and is not worked out from the distance.
QString locationXml(const QString &id, const QString &name, const QString &display, double latitude,
    double longitude, double distance, int rank)
{
    // The three texts go in with one arg call and the numbers follow in later ones, which scan the
    // whole string again: a name or address must therefore contain no percent sign followed by a
    // digit. The numbers get a decimal point in any locale, for example 48.852000.
    return QStringLiteral("<service id=\"%1\" directory=\"dir-harbour\" status=\"online\" content=\"*\">"
                          "<name>%2</name><display>%3</display>"
                          "<geolocation><latitude>%4</latitude><longitude>%5</longitude><distance>%6</distance>"
                          "<distancerank>%7</distancerank></geolocation>"
                          "<release><type id=\"1\">Release code</type></release></service>")
        .arg(id, escapedXml(name), escapedXml(display))
        .arg(latitude, 0, 'f', 6)
        .arg(longitude, 0, 'f', 6)
        .arg(distance, 0, 'f', 1)
        .arg(rank);
}

// A location as the service describes it inside a job: the one the job went to.
struct JobLocation
{
    QString name;
    QString display;
    double latitude = 0;
    double longitude = 0;
    // A stated figure, not computed from the coordinates: whoever moves a location has to adjust
    // it as well.
    double distance = 0;
};

// The locations by service id. The table is built on the first call and shared by reference
// afterwards. The same ids are spelled out in the paths and the pattern of the print-locations
// fill, so a new location needs an entry in each.
const QHash<QString, JobLocation> &jobLocations()
{
    // Placed relative to the position of the log: the shop at 48.852, 2.349 and the corner at
    // 48.846, 2.355.
    static const QHash<QString, JobLocation> locations {
        { QStringLiteral("svc-shop"),
            { LocationName, LocationAddress, HereLatitude + 0.002, HereLongitude - 0.001, 233.0 } },
        { QStringLiteral("svc-corner"),
            { OtherLocationName, QStringLiteral("Station Square 1"), HereLatitude - 0.004, HereLongitude + 0.005,
                596.0 } },
    };
    return locations;
}

// What the service knows of each job: its location, when it was made and the files uploaded to it.
struct LocationJobs
{
    // Held by the responder for a whole request; it guards all the members below.
    QMutex mutex;
    // Raised before use, so the first job is J1 and no id is given twice.
    int created = 0;
    QHash<QString, QString> serviceOf;
    QHash<QString, QDateTime> createdAt;
    // Names in order of arrival, by job id. The keys also tell which jobs exist, so a new job
    // needs its empty list at once.
    QHash<QString, QStringList> files;
};

// A job as the service answers it: at its location, and once ready its release code, valid for the
// 24 hours the directory's terms promise.
QString jobXml(const QString &id, const QString &serviceId, const QDateTime &createdAt, int status,
    const QStringList &files, bool withCode)
{
    // File ids count from 1 within the job. The name is filled in last, so a percent sign in it is
    // not taken for a placeholder.
    QString content;
    for (qsizetype i = 0; i < files.size(); ++i)
        content += QStringLiteral("<file id=\"%1\" status=\"ACCEPTED\" size=\"1000\">%2</file>")
                       .arg(i + 1)
                       .arg(escapedXml(files[i]));
    // The expiry is in milliseconds since the epoch, 86,400,000 after the creation time. Without a
    // code the element is left out altogether.
    const QString code = withCode ? QStringLiteral("<code expiration=\"%1\">%2</code>")
                                        .arg(createdAt.addSecs(24 * 3600).toMSecsSinceEpoch())
                                        .arg(ReleaseCode)
                                  : QString();
    const JobLocation location = jobLocations().value(serviceId);
    const QString selected = QStringLiteral("<services><service><name>%1</name><display>%2</display>"
                                            "<geolocation><latitude>%3</latitude><longitude>%4</longitude>"
                                            "<distance>%5</distance></geolocation></service></services>")
                                 .arg(escapedXml(location.name), escapedXml(location.display))
                                 .arg(location.latitude, 0, 'f', 6)
                                 .arg(location.longitude, 0, 'f', 6)
                                 .arg(location.distance, 0, 'f', 1);
    // The last three fragments go in with a single arg call, which does not scan inserted text
    // again: an uploaded file called "50%1.pdf" comes through unchanged.
    return QStringLiteral("<jobs><job id=\"%1\" directory=\"dir-harbour\" serviceid=\"%2\" timestamp=\"%3\">"
                          "<status><code>%4</code></status>"
                          "<release><type id=\"1\">Release code</type>%5</release>"
                          "<content><files>%6</files></content>%7</job></jobs>")
        .arg(id, serviceId)
        .arg(createdAt.toMSecsSinceEpoch())
        .arg(status)
        .arg(code, content, selected);
}

} // namespace

QString hereNmeaPath()
{
    return sourcePath(QStringLiteral("tests/support/print-location-fixtures/here.nmea"));
}

QVariantMap hereLocationSource(const QString &nmeaPath)
{
    return { { platform::LocationManager::SourcePluginKey, QStringLiteral("nmea") },
        { platform::LocationManager::SourceParametersKey, QVariantMap { { QStringLiteral("nmea.source"), nmeaPath } } },
        { platform::LocationManager::SourceRangeErrorKey, HereRangeError } };
}

void fill(PrintLocationsStandIn &standIn)
{
    // The signed-in user is known to the service.
    standIn.setAnswer("GET", QStringLiteral("/msv/auth/check/"), locationsXml({}));
    // The directory id given here, "dir-harbour", recurs in the search and job paths below and in
    // the XML of locations and jobs; they have to change together.
    standIn.setAnswer("GET", QStringLiteral("/msv/sync/"),
        locationsXml(QStringLiteral("<directories><directory id=\"dir-harbour\" version=\"1\" type=\"Public\">"
                                    "<name>%1</name><disclaimers display=\"ONCE\"><disclaimer><title>%2</title>"
                                    "<text>%3</text></disclaimer></disclaimers></directory></directories>")
                         .arg(escapedXml(LocationsDirectoryName), escapedXml(DisclaimerTitle),
                             escapedXml(DisclaimerText))));
    const auto locationOf = [](const QString &id, int rank) {
        const JobLocation location = jobLocations().value(id);
        return locationXml(id, location.name, location.display, location.latitude, location.longitude,
            location.distance, rank);
    };
    // Ranks follow the distances: 233 for the shop comes before 596 for the corner.
    const QString shop = locationOf(QStringLiteral("svc-shop"), 1);
    const QString corner = locationOf(QStringLiteral("svc-corner"), 2);
    standIn.setAnswer("GET", QStringLiteral("/msv/service/search/"),
        locationsXml(QStringLiteral("<services>%1%2</services>").arg(shop, corner)));
    // The single-location answers reuse the fragments of the full list, so the corner keeps rank 2
    // even when it stands alone.
    standIn.setAnswer("GET", QStringLiteral("/msv/service/search/dir-harbour/svc-shop"),
        locationsXml(QStringLiteral("<services>%1</services>").arg(shop)));
    standIn.setAnswer("GET", QStringLiteral("/msv/service/search/dir-harbour/svc-corner"),
        locationsXml(QStringLiteral("<services>%1</services>").arg(corner)));

    // Jobs: created, each file accepted as it arrives, closed, then ready with the release code.
    auto jobs = std::make_shared<LocationJobs>();
    // The lambda shares ownership of the jobs, which keeps them alive after fill returns. It gives
    // no answer for a request that is not one of the job steps.
    standIn.setResponder([jobs](const StandInRequest &request) -> std::optional<StandInAnswer> {
        static const QRegularExpression create(QStringLiteral("^/msv/job/dir-harbour/(svc-shop|svc-corner)/$"));
        // The first group tells the two job paths apart: "/msv/job/process/J3" captures "process/"
        // and "J3", while "/msv/job/J3" leaves the first group empty.
        static const QRegularExpression job(QStringLiteral("^/msv/job/(process/)?(J[0-9]+)$"));
        // Kept until the answer is built, because a reference into the files hash is used below
        // and an insertion by another request could invalidate it.
        QMutexLocker lock(&jobs->mutex);
        if (const QRegularExpressionMatch made = create.match(request.path); request.method == "PUT" && made.hasMatch()) {
            const QString id = QStringLiteral("J%1").arg(++jobs->created);
            jobs->files.insert(id, {});
            jobs->serviceOf.insert(id, made.captured(1));
            jobs->createdAt.insert(id, QDateTime::currentDateTimeUtc());
            return locationsXml(jobXml(id, made.captured(1), jobs->createdAt.value(id), 1, {}, false), 201);
        }
        const QRegularExpressionMatch match = job.match(request.path);
        // An id that was never handed out is declined here, so the lookups below find an entry.
        if (!match.hasMatch() || !jobs->files.contains(match.captured(2)))
            return std::nullopt;
        const QString id = match.captured(2);
        const QString service = jobs->serviceOf.value(id);
        const QDateTime createdAt = jobs->createdAt.value(id);
        // A reference, so that names appended below stay with the job for later requests.
        QStringList &files = jobs->files[id];
        // Upload: parts without a file name are plain form fields and are passed over. Sending the
        // same name twice lists it twice.
        if (request.method == "POST" && match.captured(1).isEmpty()) {
            for (const StandInPart &part : request.parts)
                if (!part.fileName.isEmpty())
                    files << QString::fromUtf8(part.fileName);
            return locationsXml(jobXml(id, service, createdAt, 2, files, false));
        }
        // The path asked for decides the state, not time or the number of files: the process path
        // answers 3 without a code, the plain path 4 with it, even for a job just created.
        if (request.method == "GET")
            return locationsXml(jobXml(
                id, service, createdAt, match.captured(1).isEmpty() ? 4 : 3, files, match.captured(1).isEmpty()));
        return std::nullopt;
    });
}

QByteArray planPDF()
{
    // A4 in points: a dark band over the top third, the heading below it.
    const QByteArray content = "0.15 0.2 0.45 rg 40 560 515 240 re f\n"
                               "BT /F1 36 Tf 0 0 0 rg 60 480 Td (Quarterly plan) Tj ET\n"
                               "BT /F1 18 Tf 60 440 Td (Printed from the cloud.) Tj ET\n";
    // Objects refer to each other by number, which is the position here plus one; reordering the
    // list breaks references such as "5 0 R". The stream length is taken from the content,
    // including its final newline.
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> "
        "/Contents 5 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // Noted before the object is appended, so it points at the object's first byte: 9 for the
        // first, right after the header line.
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // Six entries for five objects, since the table starts with the free entry 0.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // Each entry must be exactly 20 bytes, which is why the offset is padded to ten digits and a
    // space precedes the newline: 9 becomes "0000000009 00000 n ".
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

void fill(BoxServiceStandIn &standIn, const QByteArray &pdf)
{
    standIn.setUserName(AccountName);
    standIn.addFolder(QStringLiteral("11"), FolderName);
    standIn.addFile(QStringLiteral("21"), DocumentName, pdf, QStringLiteral("11"));
}

// Items are addressed by path here instead of by id, so the file lands in the folder through its
// prefix: "/Reports/plan.pdf".
void fill(DropboxServiceStandIn &standIn, const QByteArray &pdf)
{
    standIn.setAccount(QStringLiteral("4711"), AccountName);
    standIn.addFolder(QLatin1Char('/') + FolderName);
    standIn.addFile(QLatin1Char('/') + FolderName + QLatin1Char('/') + DocumentName, pdf, "application/pdf");
}

void fill(GoogleDriveServiceStandIn &standIn, const QByteArray &pdf)
{
    standIn.setEmailAddress(QStringLiteral("jane.doe@example.com"));
    standIn.addFolder(QStringLiteral("folder-reports"), FolderName);
    standIn.addFile(QStringLiteral("file-plan"), DocumentName, QStringLiteral("application/pdf"), pdf,
        QStringLiteral("folder-reports"));
}

void fill(OneDriveServiceStandIn &standIn, const QByteArray &pdf)
{
    standIn.setMe(QJsonObject { { QStringLiteral("id"), QStringLiteral("4711") },
        { QStringLiteral("name"), AccountName } });
    standIn.addFolder(QStringLiteral("folder.reports"), FolderName);
    standIn.addFile(QStringLiteral("file.plan"), DocumentName, pdf, QStringLiteral("folder.reports"));
}

void fill(NoteStoreStandIn &standIn)
{
    platform::notes::User user;
    user.id = 7;
    user.username = QStringLiteral("jane");
    user.name = AccountName;
    standIn.setUser(user);
    platform::notes::Notebook notebook;
    notebook.guid = QStringLiteral("notebook-travel");
    notebook.name = NotebookName;
    standIn.addNotebook(notebook);
    platform::notes::Note note;
    note.guid = QStringLiteral("note-packing");
    note.title = NoteTitle;
    note.notebookGuid = notebook.guid;
    note.content = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><en-note><h1>Packing list</h1>"
                                  "<ul><li>Passport</li><li>Charger</li><li>Umbrella</li></ul></en-note>");
    // Counted in UTF-8 bytes rather than characters, and taken after the content is set; changed
    // content needs it computed again.
    note.contentLength = int(note.content.toUtf8().size());
    standIn.addNote(note);
}

void fill(SocialGraphStandIn &standIn, std::function<QByteArray(int width, int height, const QString &name)> imageMaker)
{
    standIn.setMe(QJsonObject { { QStringLiteral("id"), QStringLiteral("4711") }, { QStringLiteral("name"), AccountName } });
    standIn.setImageMaker(std::move(imageMaker));
    standIn.addAlbum(QStringLiteral("album-harbour"), AlbumName, 3);
}

} // namespace testsupport::trycontent
