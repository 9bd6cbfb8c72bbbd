#include "TryStandIns.h"

#include "BoxServiceStandIn.h"
#include "DropboxServiceStandIn.h"
#include "GoogleDriveServiceStandIn.h"
#include "NoteStoreStandIn.h"
#include "OneDriveServiceStandIn.h"
#include "SocialGraphStandIn.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>

namespace testsupport::trycontent {

QByteArray planPDF()
{
    // A4 in points: a dark band over the top third, the heading below it.
    const QByteArray content = "0.15 0.2 0.45 rg 40 560 515 240 re f\n"
                               "BT /F1 36 Tf 0 0 0 rg 60 480 Td (Quarterly plan) Tj ET\n"
                               "BT /F1 18 Tf 60 440 Td (Printed from the cloud.) Tj ET\n";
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
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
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
