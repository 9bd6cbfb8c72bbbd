#include "Sources/Controllers/ContentSources/Web/KRWebRestrictions.h"

#include "Sources/settings/KRRestrictionArea.h"
#include "Sources/settings/KRRestrictionsManager.h"

#include <QtCore/QList>

#include <gtest/gtest.h>

namespace {

struct WebLockChanges : KRWebRestrictionsListener
{
    QList<bool> enabled;
    QList<bool> webArea;
    void webRestrictionsDidEnable(bool on) override { enabled << on; }
    void webRestrictionsDidChangeWebArea(bool required) override { webArea << required; }
};

} // namespace

// Without any stand-in, the browser's lock is the settings' one: the application fills it at
// start-up, and it follows the shared manager, also a new one after a reset.
TEST(KRWebRestrictionsBindingTest, TheSettingsLockStandsBehindTheBrowser)
{
    KRRestrictionsManager::resetSharedRestrictionsManager();
    ASSERT_TRUE(KRWebRestrictions::installed());
    KRWebRestrictions &lock = KRWebRestrictions::current();
    WebLockChanges changes;
    lock.addListener(&changes);
    EXPECT_FALSE(lock.isWebPasscodeRequired());

    KRRestrictionsManager &manager = KRRestrictionsManager::sharedRestrictionsManager();
    ASSERT_TRUE(manager.enableRestrictionsWithPasscode(QStringLiteral("4321")));
    EXPECT_EQ(changes.enabled, QList<bool>({ true }));
    KRRestrictionArea *web = manager.restrictionAreaWithName(KRWebRestrictions::WebAreaName);
    ASSERT_NE(web, nullptr);
    EXPECT_FALSE(lock.isWebPasscodeRequired());
    web->setPasscodeRequired(true);
    EXPECT_EQ(changes.webArea, QList<bool>({ true }));
    EXPECT_TRUE(lock.isWebPasscodeRequired());
    lock.setWebPasscodeAccepted(true);
    EXPECT_TRUE(web->isPasscodeAccepted());
    EXPECT_TRUE(lock.isWebPasscodeAccepted());

    // A reset makes a new manager with the lock off; the browser's lock reads that one.
    KRRestrictionsManager::resetSharedRestrictionsManager();
    EXPECT_FALSE(lock.isWebPasscodeRequired());
    lock.removeListener(&changes);
    KRRestrictionsManager::resetSharedRestrictionsManager();
}
