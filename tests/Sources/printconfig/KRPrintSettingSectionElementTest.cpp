/*
 * Checks how a setting name is turned into a row element and when that element counts as
 * available. The registry is reached through static functions and outlives a test, so the first
 * test uses a setting name of its own and unregisters it at the end.
 */
#include "PrintConfigFakes.h"

#include "Sources/printconfig/KRPrintSettingDefaultSectionElement.h"

#include <gtest/gtest.h>

namespace {

// Adds nothing to its base and serves only as a type the cast can tell from the default row.
class RegisteredTestRow : public KRPrintSettingSectionElement
{
public:
    using KRPrintSettingSectionElement::KRPrintSettingSectionElement;
};

TEST(KRPrintSettingSectionElementTest, RegistryGivesTheRegisteredClassElseTheDefaultRow)
{
    auto info = std::make_shared<GBPrintInfo>();
    const QString setting = QStringLiteral("test-row-setting");
    auto made = KRPrintSettingSectionElement::printSettingSectionElementForSetting(setting, info);
    EXPECT_NE(std::dynamic_pointer_cast<KRPrintSettingDefaultSectionElement>(made), nullptr);
    EXPECT_EQ(made->name(), setting);
    EXPECT_EQ(made->printInfo(), info);

    KRPrintSettingSectionElement::registerPrintSettingSectionElementClass(
        [](const QString &name, const std::shared_ptr<GBPrintInfo> &printInfo) {
            return std::make_shared<RegisteredTestRow>(name, printInfo);
        },
        setting);
    made = KRPrintSettingSectionElement::printSettingSectionElementForSetting(setting, info);
    EXPECT_NE(std::dynamic_pointer_cast<RegisteredTestRow>(made), nullptr);

    // A factory that gives nothing falls back to the default row too.
    KRPrintSettingSectionElement::registerPrintSettingSectionElementClass(
        [](const QString &, const std::shared_ptr<GBPrintInfo> &) { return nullptr; }, setting);
    // The second registration has replaced the first under the same name, or a RegisteredTestRow
    // would come back here.
    made = KRPrintSettingSectionElement::printSettingSectionElementForSetting(setting, info);
    EXPECT_NE(std::dynamic_pointer_cast<KRPrintSettingDefaultSectionElement>(made), nullptr);
    // Otherwise the factory that returns null would stay registered for tests that run later.
    KRPrintSettingSectionElement::unregisterPrintSettingSectionElementClass(setting);
}

TEST(KRPrintSettingSectionElementTest, AvailableWhenThePrinterListsTheSettingAsChangeable)
{
    auto info = std::make_shared<GBPrintInfo>();
    KRPrintSettingDefaultSectionElement quality(QStringLiteral("quality"), info);
    EXPECT_FALSE(quality.isAvailable()); // no printer

    info->setPrinter(std::make_shared<printconfigtest::FakeSettingsPrinter>(QStringList { "quality" }));
    // The same element was unavailable a moment ago, so the answer follows the current printer and
    // is not fixed at construction.
    EXPECT_TRUE(quality.isAvailable());
    KRPrintSettingDefaultSectionElement media(QStringLiteral("media"), info);
    EXPECT_FALSE(media.isAvailable());
}

} // namespace
