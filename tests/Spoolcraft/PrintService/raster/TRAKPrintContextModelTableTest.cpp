/*
 * Checks the bundled model table against the printer families registered in code. The first test
 * compares them both ways: each row must name a registered family, and each registered family must
 * be named by some row. The second takes sample printer names through the table lookup and on to a
 * created context, which must report the same family.
 */
#include "TRAKPrintContext.h"

#include "GBModelInfo.h"
#include "GBModelInfoManager.h"

#include <gtest/gtest.h>

namespace {

// Families named by the bundled model table whose driver code is not part of this branch yet.
// Empty this list as they arrive: the test then checks every row.
const QStringList kFamiliesStillToCome = {};

TEST(TRAKPrintContextModelTableTest, EveryRowNamesARegisteredFamily)
{
    auto &manager = GBModelInfoManager::defaultManager();
    const QStringList registered = TRAKPrintContext::supportedFamilies();
    QStringList named;
    for (const QString &name : manager.registeredModelNames()) {
        const auto info = manager.modelInfoForName(name);
        ASSERT_TRUE(info) << qPrintable(name);
        const QString family = info->TRAKFamilyName();
        named << family;
        if (!kFamiliesStillToCome.contains(family)) {
            EXPECT_TRUE(registered.contains(family)) << qPrintable(name) << " names " << qPrintable(family);
        }
    }
    // These checks keep the exception list honest: an entry must still be unregistered and must
    // still be named by the table. With the list empty the loop does nothing.
    for (const QString &family : kFamiliesStillToCome) {
        EXPECT_FALSE(registered.contains(family)) << qPrintable(family) << " is registered now: take it off the list";
        EXPECT_TRUE(named.contains(family)) << qPrintable(family);
    }
    // Every registered family has a model in the table.
    for (const QString &family : registered)
        EXPECT_TRUE(named.contains(family)) << qPrintable(family);
}

TEST(TRAKPrintContextModelTableTest, TableModelsSelectTheirFamily)
{
    struct Case
    {
        QString asked; // a name the table's pattern takes
        QString family;
    } cases[] = {
        { "nq officewell 6180", "RBSpruce" },
        { "NQ Deskwell 3340", "RBHazel" },
        { "NQ Deskwell 1420", "RBClover" },
        { "NQ Photowell 1150", "RBAlderPhoto" },
        { "NQ Deskwell 860", "RBAlder" },
        { "NQ Deskwell 315", "RBThorn" },
        { "NQ Deskwell 200", "RBSedge" },
        { "NQ Deskwell 250", "RBFern" },
        { "NQ Ribbonjet 640", "SRMoraine" },
        { "NQ Ribbonjet 420", "SRRill" },
        { "NQ Ribbonjet 610", "SRTarn" },
    };
    auto &manager = GBModelInfoManager::defaultManager();
    for (const Case &c : cases) {
        const auto info = manager.modelInfoForName(c.asked);
        ASSERT_TRUE(info) << qPrintable(c.asked);
        EXPECT_EQ(info->TRAKFamilyName(), c.family);
        // The device ID is empty, so the family can come only from the model info.
        const auto byName = TRAKPrintContext::printContextForModelInfo(info.get(), {});
        ASSERT_TRUE(byName) << qPrintable(c.asked);
        EXPECT_EQ(byName->trakPrinterType(), c.family) << qPrintable(c.asked);
    }
}

} // namespace
