// Road 4 for the storage services: Box, Dropbox, Google Drive and OneDrive, each signed in through
// the screens and the service's sign-in page (the test account's password) against its stand-in, a folder, a document, printed.
#include "CloudStorageRoad.h"

namespace {

using cloudroad::RoadCloudStorageTest;
namespace trycontent = testsupport::trycontent;

// The first password typed on the sign-in page is wrong: the page refuses it and asks again.
TEST_F(RoadCloudStorageTest, BoxSignInFolderDocumentPrinted)
{
    testsupport::BoxServiceStandIn standIn;
    trycontent::fill(standIn);
    pointAt(standIn.defaults());
    installBrowser(standIn.signInPage(), 1);
    walkToThePlan(QStringLiteral("Box"), QStringLiteral("ROAD-04-box"), standIn, QStringLiteral("^GET files/[^/]+/content"));
    ASSERT_EQ(refusalsShown.size(), 1);
    EXPECT_TRUE(refusalsShown[0].contains(QStringLiteral("password is wrong"))) << qPrintable(refusalsShown[0]);
    // One code for the one sign-in that went through.
    EXPECT_EQ(standIn.authorizeRequests().size(), 1);
}

TEST_F(RoadCloudStorageTest, DropboxSignInFolderDocumentPrinted)
{
    testsupport::DropboxServiceStandIn standIn;
    trycontent::fill(standIn);
    pointAt(standIn.defaults());
    installBrowser(standIn.signInPage());
    walkToThePlan(QStringLiteral("Dropbox"), QStringLiteral("ROAD-04-dropbox"), standIn,
        QStringLiteral("^GET files/dropbox/"));
}

TEST_F(RoadCloudStorageTest, GoogleDriveSignInFolderDocumentPrinted)
{
    testsupport::GoogleDriveServiceStandIn standIn;
    trycontent::fill(standIn);
    pointAt(standIn.defaults());
    installBrowser(standIn.signInPage());
    walkToThePlan(QStringLiteral("Google Drive"), QStringLiteral("ROAD-04-googledrive"), standIn,
        QStringLiteral("^GET files/[^/?]+(\\?.*alt=media|/export)"));
}

TEST_F(RoadCloudStorageTest, OneDriveSignInFolderDocumentPrinted)
{
    testsupport::OneDriveServiceStandIn standIn;
    trycontent::fill(standIn);
    pointAt(standIn.defaults());
    installBrowser(standIn.signInPage());
    walkToThePlan(QStringLiteral("OneDrive"), QStringLiteral("ROAD-04-onedrive"), standIn,
        QStringLiteral("^GET [^ /]+/content"));
}

} // namespace
