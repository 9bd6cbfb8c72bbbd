/*
 * Checks how application details are read from an info dictionary, first from the default bundle
 * and then from small bundles built on disk. FolderBundle writes a property list and opens a
 * bundle over its folder, while IdiomScope switches the shared device idiom for one block, so a
 * test can pair a chosen dictionary with a chosen kind of device.
 */
#include "foundation/GBInfoDictionaryExtension.h"

#include "platform/Device.h"
#include "platform/NamedImageCache.h"
#include "platform/PropertyList.h"
#include "platform/StandardPaths.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace GBInfoDictionaryExtension;

namespace {

// A bundle of its own over a private folder holding only an Info.plist.
struct FolderBundle
{
    // The list is written before the bundle is created, so the bundle finds its Info.plist
    // whenever it comes to read it.
    explicit FolderBundle(const QVariantMap &info)
        : folder(platform::StandardPaths::temporaryDirectory() + "/bundle-XXXXXX")
    {
        EXPECT_TRUE(platform::PropertyList::writeFile(info, folder.path() + "/Info.plist"));
        bundle = std::make_unique<platform::Bundle>(folder.path());
    }
    // Declared ahead of the bundle, so it is destroyed after it and the directory outlasts the
    // object opened on it.
    QTemporaryDir folder;
    std::unique_ptr<platform::Bundle> bundle;
};

struct IdiomScope
{
    explicit IdiomScope(platform::Device::UserInterfaceIdiom idiom)
    {
        platform::Device::current().setUserInterfaceIdiom(idiom);
    }
    ~IdiomScope() { platform::Device::current().setUserInterfaceIdiom(saved); }
    // This initializer runs before the constructor body, so it holds the idiom in force before the
    // switch.
    platform::Device::UserInterfaceIdiom saved = platform::Device::current().userInterfaceIdiom();
};

} // namespace

TEST(GBInfoDictionaryExtension, TheApplicationDescribesItself)
{
    EXPECT_EQ(gb_name(), "Orvio");
    EXPECT_EQ(gb_version(), "0.1.0");
    EXPECT_TRUE(gb_copyright().contains("NQ"));
    EXPECT_FALSE(gb_infoString().isEmpty());
    EXPECT_EQ(gb_additionalInfoURL().scheme(), "https");
    EXPECT_EQ(gb_privacyStatementURL().scheme(), "https");
    // The icon it names is there to show.
    EXPECT_FALSE(platform::NamedImageCache::imageNamed(gb_applicationIconName()).isNull());
}

TEST(GBInfoDictionaryExtension, PhoneIconOnlyOnPhonesAndOnlyWhenNamed)
{
    FolderBundle both({ { "CFBundleIconFile", "Icon" }, { "CFBundleIconFile~iphone", "PhoneIcon" } });
    FolderBundle general({ { "CFBundleIconFile", "Icon" } });
    {
        IdiomScope phone(platform::Device::UserInterfaceIdiom::Phone);
        EXPECT_EQ(gb_applicationIconName(*both.bundle), "PhoneIcon");
        EXPECT_EQ(gb_applicationIconName(*general.bundle), "Icon");
    }
    {
        IdiomScope tablet(platform::Device::UserInterfaceIdiom::Pad);
        EXPECT_EQ(gb_applicationIconName(*both.bundle), "Icon");
    }
}

TEST(GBInfoDictionaryExtension, MissingOrBrokenEntriesReadAsNothing)
{
    // The space in the host makes this an invalid URL, and the other keys are absent, so one
    // dictionary covers both broken and missing entries.
    FolderBundle bundle({ { "GBAdditionalInfoURLString", "http://exa mple/%zz" } });
    EXPECT_FALSE(gb_additionalInfoURL(*bundle.bundle).isValid());
    EXPECT_FALSE(gb_privacyStatementURL(*bundle.bundle).isValid());
    EXPECT_TRUE(gb_name(*bundle.bundle).isNull());
    EXPECT_TRUE(gb_applicationIconName(*bundle.bundle).isNull());
}
