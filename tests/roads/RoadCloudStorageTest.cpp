// Road 4 for the storage services: Box, Dropbox, Google Drive and OneDrive, each signed in through
// the screens against its stand-in, a folder, a document, printed.
#include "CloudStorageRoad.h"

namespace {

using cloudroad::RoadCloudStorageTest;
namespace trycontent = testsupport::trycontent;

TEST_F(RoadCloudStorageTest, BoxSignInFolderDocumentPrinted)
{
    testsupport::BoxServiceStandIn standIn;
    trycontent::fill(standIn);
    pointAt(standIn.defaults());
    installBrowser([&](const QUrl &page) { return standIn.browserRedirectFor(page); });
    walkToThePlan(QStringLiteral("Box"), QStringLiteral("ROAD-04-box"), standIn, QStringLiteral("^GET files/[^/]+/content"));
}

TEST_F(RoadCloudStorageTest, DropboxSignInFolderDocumentPrinted)
{
    testsupport::DropboxServiceStandIn standIn;
    trycontent::fill(standIn);
    pointAt(standIn.defaults());
    installBrowser([&](const QUrl &page) { return standIn.linkCallbackFor(page); });
    walkToThePlan(QStringLiteral("Dropbox"), QStringLiteral("ROAD-04-dropbox"), standIn,
        QStringLiteral("^GET files/dropbox/"));
}

TEST_F(RoadCloudStorageTest, GoogleDriveSignInFolderDocumentPrinted)
{
    testsupport::GoogleDriveServiceStandIn standIn;
    trycontent::fill(standIn);
    pointAt(standIn.defaults());
    installBrowser([&](const QUrl &page) { return standIn.browserRedirectFor(page); });
    walkToThePlan(QStringLiteral("Google Drive"), QStringLiteral("ROAD-04-googledrive"), standIn,
        QStringLiteral("^GET files/[^/?]+(\\?.*alt=media|/export)"));
}

TEST_F(RoadCloudStorageTest, OneDriveSignInFolderDocumentPrinted)
{
    testsupport::OneDriveServiceStandIn standIn;
    trycontent::fill(standIn);
    pointAt(standIn.defaults());
    installBrowser([&](const QUrl &page) { return standIn.browserRedirectFor(page); });
    walkToThePlan(QStringLiteral("OneDrive"), QStringLiteral("ROAD-04-onedrive"), standIn,
        QStringLiteral("^GET [^ /]+/content"));
}

} // namespace
