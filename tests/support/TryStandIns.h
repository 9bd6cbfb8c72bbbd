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

// A one-page A4 PDF with a heading and a dark band across its top third.
QByteArray planPDF();

void fill(BoxServiceStandIn &standIn, const QByteArray &pdf = planPDF());
void fill(DropboxServiceStandIn &standIn, const QByteArray &pdf = planPDF());
void fill(GoogleDriveServiceStandIn &standIn, const QByteArray &pdf = planPDF());
void fill(OneDriveServiceStandIn &standIn, const QByteArray &pdf = planPDF());
void fill(NoteStoreStandIn &standIn);
// The album's photos are drawn by the maker (the support library draws no pictures itself).
void fill(SocialGraphStandIn &standIn, std::function<QByteArray(int width, int height, const QString &name)> imageMaker);

} // namespace trycontent
} // namespace testsupport
