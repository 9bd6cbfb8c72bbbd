/*
 * Takes six cloud backends out of both places that know them: the storage classes kept by
 * MPCloudStorage and the account providers kept by MPAccountProvidersRegistry. The work hangs on a
 * GoogleTest global environment, whose SetUp runs before the first test. There is no TearDown to
 * put the backends back, so the removal holds for the rest of the process.
 */
#include "Sources/Controllers/ContentSources/Cloud/Box/MPBoxCloudStorage.h"
#include "Sources/Controllers/ContentSources/Cloud/Dropbox/MPDropboxCloudStorage.h"
#include "Sources/Controllers/ContentSources/Cloud/GoogleDoc/MPGoogleDocsCloudStorage.h"
#include "Sources/Controllers/ContentSources/Cloud/Facebook/KRFacebookCloudStorage.h"
#include "Sources/Controllers/ContentSources/Cloud/Evernote/MPEvernoteCloudStorage.h"
#include "Sources/Controllers/ContentSources/Cloud/SkyDrive/KRSkyDriveCloudStorage.h"

#include <gtest/gtest.h>

namespace {

// The backends of the library register themselves; these tests meet only the storages they make
// or register, so the built-in ones are set aside for the whole program.
class BuiltInCloudBackendsAside : public ::testing::Environment
{
public:
    // Runs from RUN_ALL_TESTS, so after the static initialisers that ran before main, whatever
    // order those took across source files.
    void SetUp() override
    {
        // Class and shared instance are registered apart, so each backend needs both calls; with
        // one left out it would stay reachable through the other registry.
        MPCloudStorage::unregisterCloudStorageClass(MPCloudStorageClassOf<MPBoxCloudStorage>::instance());
        MPCloudStorage::unregisterCloudStorageClass(MPCloudStorageClassOf<KRSkyDriveCloudStorage>::instance());
        MPAccountProvidersRegistry::unregisterAccountProvider(MPBoxCloudStorage::sharedStorage());
        MPAccountProvidersRegistry::unregisterAccountProvider(KRSkyDriveCloudStorage::sharedStorage());
        MPCloudStorage::unregisterCloudStorageClass(MPCloudStorageClassOf<MPDropboxCloudStorage>::instance());
        MPAccountProvidersRegistry::unregisterAccountProvider(MPDropboxCloudStorage::sharedStorage());
        MPCloudStorage::unregisterCloudStorageClass(MPCloudStorageClassOf<MPGoogleDocsCloudStorage>::instance());
        MPAccountProvidersRegistry::unregisterAccountProvider(MPGoogleDocsCloudStorage::sharedStorage());
        MPCloudStorage::unregisterCloudStorageClass(MPCloudStorageClassOf<KRFacebookCloudStorage>::instance());
        MPAccountProvidersRegistry::unregisterAccountProvider(KRFacebookCloudStorage::sharedStorage());
        MPCloudStorage::unregisterCloudStorageClass(MPCloudStorageClassOf<MPEvernoteCloudStorage>::instance());
        MPAccountProvidersRegistry::unregisterAccountProvider(MPEvernoteCloudStorage::sharedStorage());
    }
};

// The initialiser runs before main, early enough for RUN_ALL_TESTS to find the environment.
// GoogleTest owns the object from then on, so it must not be deleted here.
[[maybe_unused]] ::testing::Environment *const builtInCloudBackendsAside
    = ::testing::AddGlobalTestEnvironment(new BuiltInCloudBackendsAside);

} // namespace
