/*
 * Runs a table of small JSON records through the metadata classes of five backends and compares
 * the ID each one reports. Every row pairs a factory with the expected ID, and a single loop
 * builds the metadata and checks it, so a new case needs only a new row.
 */
#include "Sources/Controllers/ContentSources/Cloud/Box/BoxItem.h"
#include "Sources/Controllers/ContentSources/Cloud/Dropbox/DropboxMetadata.h"
#include "Sources/Controllers/ContentSources/Cloud/Facebook/KRFacebookMetadata.h"
#include "Sources/Controllers/ContentSources/Cloud/GoogleDoc/KRGoogleDocsMetadata.h"
#include "Sources/Controllers/ContentSources/Cloud/SkyDrive/KRSkyDriveMetadata.h"

#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Text that does not parse gives a null document and so an empty object: a typo in a row's JSON
// shows up as a record without fields, not as a parse error.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

struct ItemIDCase
{
    const char *what;
    // A function rather than a ready object, so the metadata is built inside the loop under its
    // row's trace, and a merge row can take several steps.
    std::function<KRCloudStorageItemMetadataPtr()> make;
    // A null QString means that no ID is expected.
    QString ID;
};

} // namespace

// Each backend's metadata answers the ID of the record it was made from, and of the record a
// merge leaves it with.
TEST(CloudMetadataItemIDTest, EachBackendAnswersTheIDOfItsRecord)
{
    // Backends differ on numeric IDs: Box turns 12 into "12" and Facebook 7 into "7", while Drive
    // answers a null ID for 3.
    const QList<ItemIDCase> cases = {
        { "box text ID", [] { return std::make_shared<BoxItem>(json(R"({"id":"12","name":"a"})")); }, "12" },
        { "box number ID", [] { return std::make_shared<BoxItem>(json(R"({"id":12})")); }, "12" },
        { "box without ID", [] { return std::make_shared<BoxItem>(json(R"({"name":"a"})")); }, QString() },
        { "dropbox path in lower case",
            [] { return DropboxMetadata::fromJson(json(R"({"path":"/Reports/A.pdf"})")); }, "/reports/a.pdf" },
        { "drive root", [] { return KRGoogleDocsMetadata::metadataWithDriveFile(std::nullopt, std::nullopt); }, "root" },
        { "drive file",
            [] { return KRGoogleDocsMetadata::metadataWithDriveFile(json(R"({"id":"f1"})"), std::nullopt); }, "f1" },
        { "drive number ID",
            [] { return KRGoogleDocsMetadata::metadataWithDriveFile(json(R"({"id":3})"), std::nullopt); }, QString() },
        { "onedrive item", [] { return KRSkyDriveMetadata::metadataWithRawObject(json(R"({"id":"file.1"})")); }, "file.1" },
        { "onedrive merge keeps the older ID when the newer has none",
            [] {
                // The receiver is the newer record and the argument the older one; with no "id" of
                // its own, the receiver ends up with "folder.9".
                auto newer = KRSkyDriveMetadata::metadataWithRawObject(json(R"({"name":"b"})"));
                newer->mergeWithMetadata(*KRSkyDriveMetadata::metadataWithRawObject(json(R"({"id":"folder.9"})")));
                return newer;
            },
            "folder.9" },
        { "onedrive merge takes the newer ID",
            [] {
                // Both sides have an ID here, and the receiver's "b" must survive the older "a".
                auto newer = KRSkyDriveMetadata::metadataWithRawObject(json(R"({"id":"b"})"));
                newer->mergeWithMetadata(*KRSkyDriveMetadata::metadataWithRawObject(json(R"({"id":"a"})")));
                return newer;
            },
            "b" },
        { "social photo number ID", [] { return KRFacebookMetadata::metadataWithGraphObject(json(R"({"id":7})")); }, "7" },
        { "social album merge keeps the older ID when the newer has none",
            [] {
                auto newer = std::make_shared<KRFacebookAlbumsMetadata>(json(R"({"data":[]})"));
                newer->mergeWithMetadata(KRFacebookAlbumsMetadata(json(R"({"id":"5","type":"album"})")));
                return newer;
            },
            "5" },
    };
    for (const ItemIDCase &c : cases) {
        SCOPED_TRACE(c.what);
        const KRCloudStorageItemMetadataPtr metadata = c.make();
        // Stops the whole test on null, because the checks below dereference the pointer; a mere
        // mismatch lets the later rows run.
        ASSERT_TRUE(metadata);
        EXPECT_EQ(metadata->itemID(), c.ID);
        // QString() == "" is true, so the comparison above cannot tell a missing ID from an empty
        // one; this check does.
        EXPECT_EQ(metadata->itemID().isNull(), c.ID.isNull());
    }
}
