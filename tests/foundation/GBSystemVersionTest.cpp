/*
 * Checks how a version text is packed into one integer and how the tablet idiom is switched. Both
 * read the process-wide platform::Device, so a test that changes it first declares a
 * DeviceSettingsScope, which saves the settings on construction and restores them on destruction,
 * even when an assertion leaves the test early.
 */
#include "foundation/GBSystemVersion.h"
#include "foundation/DeviceExtension.h"

#include "platform/Device.h"

#include <gtest/gtest.h>

namespace {
// Puts the device's settings back after a test switched them.
struct DeviceSettingsScope
{
    QString version = platform::Device::current().systemVersion();
    platform::Device::UserInterfaceIdiom idiom = platform::Device::current().userInterfaceIdiom();
    ~DeviceSettingsScope()
    {
        platform::Device::current().setSystemVersion(version);
        platform::Device::current().setUserInterfaceIdiom(idiom);
    }
};
} // namespace

TEST(GBSystemVersion, DefaultsToAModernPhone)
{
    EXPECT_GE(GBSystemVersion::version(), 80000u);
    EXPECT_FALSE(MPExtension::iPadInterface());
}

TEST(GBSystemVersion, OneIntegerFromTheVersionText)
{
    DeviceSettingsScope scope;
    // Major times 10000, minor times 100, then patch: "7.1.2" is 70000 + 100 + 2. A part counts up
    // to its first non-digit, an empty part is 0, and a fourth part is dropped.
    const std::pair<const char *, quint64> cases[] = {
        { "7.0", 70000 },
        { "7.1.2", 70102 },
        { "10.3", 100300 },
        { "8.1.2", 80102 },
        { "6", 60000 },
        { "8.1.2.9", 80102 },
        { "9.beta", 90000 },
        { "10.3b1", 100300 },
        { "11..4", 110004 },
        { "x", 0 },
        { "", 0 },
    };
    for (const auto &[text, expected] : cases) {
        platform::Device::current().setSystemVersion(QString::fromLatin1(text));
        EXPECT_EQ(GBSystemVersion::version(), expected) << text;
        EXPECT_EQ(GBSystemVersion::version(), expected) << text << " (cached)";
    }
}

TEST(GBSystemVersion, TabletIdiomIsASetting)
{
    DeviceSettingsScope scope;
    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad);
    EXPECT_TRUE(MPExtension::iPadInterface());
    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Unspecified);
    EXPECT_FALSE(MPExtension::iPadInterface());
}
