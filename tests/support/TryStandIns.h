#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>

namespace testsupport {

class BoxServiceStandIn;
class DropboxServiceStandIn;
class GoogleDriveServiceStandIn;
class OneDriveServiceStandIn;
class PrintLocationsStandIn;
class NoteStoreStandIn;
class SocialGraphStandIn;

// What the storage stand-ins hold when a road or a person tries them: a folder "Reports" with the
// one-page PDF "plan.pdf" in it; the notes service a notebook "Travel" with the note "Packing
// list"; the social network an album "Harbour" of photos.
namespace trycontent {

inline const QString FolderName = QStringLiteral("Reports");
inline const QString DocumentName = QStringLiteral("plan.pdf");
inline const QString NotebookName = QStringLiteral("Travel");
inline const QString NoteTitle = QStringLiteral("Packing list");
inline const QString AlbumName = QStringLiteral("Harbour");
inline const QString AccountName = QStringLiteral("Jane Doe");

// The print-locations service: the directory "Harbour Printing" (its terms shown once per
// location) with two print locations near the position of the NMEA log "here.nmea" (beside the
// service's fixtures); a job printed at either is accepted file by file and waits for its release
// with the code ReleaseCode.
inline const QString LocationsDirectoryName = QStringLiteral("Harbour Printing");
inline const QString LocationName = QStringLiteral("Harbour Print Shop");
inline const QString LocationAddress = QStringLiteral("Quay Street 4");
inline const QString OtherLocationName = QStringLiteral("Station Copy Corner");
inline const QString DisclaimerTitle = QStringLiteral("Terms of Harbour Printing");
inline const QString DisclaimerText
    = QStringLiteral("Printed jobs wait at the counter for 24 hours and are paid when collected.");
inline const QString ReleaseCode = QStringLiteral("4711");
// The position of here.nmea and the range error that makes its fixes 5 m accurate.
inline constexpr double HereLatitude = 48.85;
inline constexpr double HereLongitude = 2.35;
inline constexpr double HereRangeError = 2.5;

// here.nmea in the source tree.
QString hereNmeaPath();
// The position source the user defaults name for here.nmea (the value of "LocationSource").
QVariantMap hereLocationSource(const QString &nmeaPath = hereNmeaPath());

// A one-page A4 PDF with a heading and a dark band across its top third.
QByteArray planPDF();

void fill(BoxServiceStandIn &standIn, const QByteArray &pdf = planPDF());
void fill(DropboxServiceStandIn &standIn, const QByteArray &pdf = planPDF());
void fill(GoogleDriveServiceStandIn &standIn, const QByteArray &pdf = planPDF());
void fill(OneDriveServiceStandIn &standIn, const QByteArray &pdf = planPDF());
void fill(NoteStoreStandIn &standIn);
void fill(PrintLocationsStandIn &standIn);
// The album's photos are drawn by the maker (the support library draws no pictures itself).
void fill(SocialGraphStandIn &standIn, std::function<QByteArray(int width, int height, const QString &name)> imageMaker);

} // namespace trycontent
} // namespace testsupport
