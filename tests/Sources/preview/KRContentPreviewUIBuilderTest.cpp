/*
 * Checks which UI builder a device idiom gets and what background that builder gives the holder
 * view. The first test asks for builders directly by idiom number; the second constructs simple
 * previews and looks at which builder the shared manager then holds for their class. Manager and
 * device are shared state, so the order of steps in the second test matters.
 */
#include "Sources/preview/KRContentPreviewUIBuilder.h"
#include "Sources/preview/KRSimpleContentPreviewController.h"
#include "Sources/preview/KRiPadContentPreviewUIBuilder.h"

#include "PreviewHolderTestSupport.h"

#include "MPUIManager.h"
#include "platform/Device.h"
#include "platform/ui/View.h"

#include <gtest/gtest.h>

namespace {

// Has no behaviour of its own; the test only needs an object it can recognise by identity.
class ContentPreviewMarkerBuilder : public KRUIBuilder
{
};

} // namespace

TEST(KRContentPreviewUIBuilderTest, HolderBackgroundsByIdiom)
{
    platform::ui::View view;
    const auto phone = KRUIBuilder::initForDeviceIdiom<KRContentPreviewUIBuilder>(0);
    ASSERT_TRUE(dynamic_cast<KRContentPreviewUIBuilder *>(phone.get()));
    phone->setupHolderView(&view);
    EXPECT_EQ(view.backgroundColor(), QColor(228, 228, 228));

    // The tablet twin is found by name.
    const auto tablet = KRUIBuilder::initForDeviceIdiom<KRContentPreviewUIBuilder>(1);
    ASSERT_TRUE(dynamic_cast<KRiPadContentPreviewUIBuilder *>(tablet.get()));
    // Reuses the view the phone builder has just coloured, so the tablet builder has to replace
    // that grey.
    tablet->setupHolderView(&view);
    EXPECT_EQ(view.backgroundColor(), tablet->lightGreyBackgroundColor());
}

TEST(KRContentPreviewUIBuilderTest, TheSimplePreviewTakesThePhoneBuilderOnlyOnPhones)
{
    auto &manager = MPUIManager::sharedManager();
    auto &device = platform::Device::current();
    const auto marker = std::make_shared<ContentPreviewMarkerBuilder>();
    // Stored under the preview's class, the same key the lookups below use.
    manager.setUIBuilder(marker, &KRSimpleContentPreviewController::staticMetaObject);

    // The tablet goes first because it must leave the marker in place; constructing on a phone
    // replaces it, and the check could not follow that.
    device.setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad);
    KRSimpleContentPreviewController onTablet({ standInDocument() }, nullptr);
    EXPECT_EQ(manager.UIBuilderForClass<KRSimpleContentPreviewController>(), marker);

    device.setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Phone);
    KRSimpleContentPreviewController onPhone({ standInDocument() }, nullptr);
    const auto builder = manager.UIBuilderForClass<KRSimpleContentPreviewController>();
    EXPECT_TRUE(dynamic_cast<KRContentPreviewUIBuilder *>(builder.get()));
    // The phone builder's grey on the real view shows that the preview uses the builder and does
    // not merely register it.
    EXPECT_EQ(onPhone.view()->backgroundColor(), QColor(228, 228, 228));
}
