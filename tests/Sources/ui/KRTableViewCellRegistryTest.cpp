/*
 * Takes one class name through the registry: unknown, registered with a factory, made, then
 * removed. The registry is reached through static calls, so the test uses a name of its own and
 * unregisters it.
 */
#include "KRTableViewCell.h"
#include "KRTableViewCellRegistry.h"

#include <gtest/gtest.h>

TEST(KRTableViewCellRegistry, MakesRegisteredClassesAndAnswersNothingForOthers)
{
    const QString name = QStringLiteral("KRTableViewCellRegistryTestCell");
    EXPECT_EQ(KRTableViewCellRegistry::makeCell(name), nullptr);
    KRTableViewCellRegistry::registerCellClass(name, [] { return KRTableViewCell::tableViewCell(); });
    ASSERT_TRUE(KRTableViewCellRegistry::hasCellClass(name));
    std::unique_ptr<KRTableViewCell> cell(KRTableViewCellRegistry::makeCell(name));
    EXPECT_NE(cell, nullptr);
    // An empty factory removes the entry.
    KRTableViewCellRegistry::registerCellClass(name, {});
    EXPECT_FALSE(KRTableViewCellRegistry::hasCellClass(name));
    EXPECT_EQ(KRTableViewCellRegistry::makeCell(name), nullptr);
}
