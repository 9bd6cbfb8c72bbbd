/*
 * Exercises the table section that lists a print info's settings: which rows it shows for what the
 * printer lets the user change, how the disclosure row brings in the optional rows, and which
 * changes it passes on. One recorder serves as delegate for both row updates and setting changes.
 * Rows are read only after update() has built them. The recorder is declared after the section and
 * so is destroyed first, which is why the tests that attach one detach it before they end.
 */
#include "PrintConfigFakes.h"

#include "Sources/printconfig/KRPrintSettingsTableViewSection.h"
#include "Sources/ui/KRDisclosureTableViewSectionElement.h"

#include <gtest/gtest.h>

namespace {

// Records what the settings section tells the screen.
class SettingsSectionRecorder : public KRTableViewSectionDelegate, public MPSettingsChangeNotifierDelegate
{
public:
    void tableViewSectionDidInsertRowsAtIndexes(KRTableViewSection *, const KRIndexSet &rows) override
    {
        inserted.push_back(rows);
    }
    void tableViewSectionDidRemoveRowsAtIndexes(KRTableViewSection *, const KRIndexSet &rows) override
    {
        removed.push_back(rows);
    }
    void settingsChangeNotifierDidChangeSetting(
        MPSettingsChangeNotifier *, const QString &setting, const QVariant &, const QVariant &) override
    {
        changed << setting;
    }

    // One entry for each notification, so the vector's size counts the calls and the set tells
    // which rows each call covered.
    std::vector<KRIndexSet> inserted;
    std::vector<KRIndexSet> removed;
    QStringList changed;
};

// The names come in table order and include the disclosure row, so comparing the lists checks
// order as well as content.
QStringList settingsRowNames(const KRPrintSettingsTableViewSection &section)
{
    QStringList names;
    for (const auto &element : section.elements())
        names << element->name();
    return names;
}

// Being changeable does not make a setting a row: "media" and "numberOfImages" are listed here,
// yet the everyday section shows neither of them.
const QStringList kAllSettingsChangeable = { "numberOfCopies", "colorMode", "paper-option", "media", "quality",
    "selectedPageRange", "duplex-mode", "paperSource", "orientation", "numberOfImages" };

// The fake printer decides what can be changed, so a test varies the rows by passing another list.
std::shared_ptr<GBPrintInfo> everydayPrintInfo(const QStringList &changeable)
{
    auto info = GBPrintInfo::defaultEverydayProfilePrintInfo();
    info->setPrinter(std::make_shared<printconfigtest::FakeSettingsPrinter>(changeable));
    return info;
}

TEST(KRPrintSettingsTableViewSectionTest, MoreOptionsInsertsOptionalRowsAboveTheDisclosureRowAndHidingRemovesThem)
{
    // Paper source is not changeable on this printer, so it never appears.
    QStringList changeable = kAllSettingsChangeable;
    changeable.removeAll("paperSource");
    const auto section
        = KRPrintSettingsTableViewSection::printSettingsTableViewSection(everydayPrintInfo(changeable), 10);
    SettingsSectionRecorder recorder;
    section->setDelegate(&recorder);
    section->update();
    const QString disclosure = KRDisclosureTableViewSectionElement::elementName();
    EXPECT_EQ(settingsRowNames(*section), (QStringList { "numberOfCopies", "paper-option", disclosure }));

    // The disclosure row comes last, here at index 3 - 1 = 2.
    const quint64 disclosureRow = section->numberOfRows() - 1;
    // Asking for this row's content screen is what toggles the disclosure. It returns null because
    // there is no screen to push, so the call must not be made just to look.
    EXPECT_EQ(section->contentViewControllerForRowAtIndex(disclosureRow), nullptr);
    EXPECT_TRUE(section->isDisclosed());
    EXPECT_EQ(settingsRowNames(*section),
        (QStringList { "numberOfCopies", "paper-option", "quality", "duplex-mode", "orientation", disclosure }));
    ASSERT_EQ(recorder.inserted.size(), 1u);
    // Rows 0 and 1 stay where they are. The three optional rows take 2, 3 and 4 and move the
    // disclosure row from 2 to 5.
    EXPECT_EQ(recorder.inserted[0], (KRIndexSet { 2, 3, 4 }));

    // A rebuild keeps the disclosed state.
    section->update();
    // Two fixed rows, three optional ones and the disclosure row.
    EXPECT_EQ(section->numberOfRows(), 6u);

    section->setDisclosed(false, true);
    EXPECT_EQ(settingsRowNames(*section), (QStringList { "numberOfCopies", "paper-option", disclosure }));
    ASSERT_EQ(recorder.removed.size(), 1u);
    // Removed rows are named by their indexes before the removal, so these match the inserted
    // ones.
    EXPECT_EQ(recorder.removed[0], (KRIndexSet { 2, 3, 4 }));
    section->setDelegate(nullptr);
}

TEST(KRPrintSettingsTableViewSectionTest, NoDisclosureRowWithoutAvailableOptionalRows)
{
    // A photo print info's only optional row is the paper source, which this printer does not let change.
    auto info = GBPrintInfo::defaultPhotoProfilePrintInfo();
    info->setPrinter(std::make_shared<printconfigtest::FakeSettingsPrinter>(QStringList { "numberOfCopies", "media" }));
    const auto section = KRPrintSettingsTableViewSection::printSettingsTableViewSection(info, 15);
    section->update();
    EXPECT_FALSE(section->canBeDisclosed());
    EXPECT_EQ(settingsRowNames(*section), (QStringList { "numberOfCopies", "paper-option", "media" }));
    SettingsSectionRecorder recorder;
    section->setDelegate(&recorder);
    // Disclosing without optional rows must stay silent: an insert report with an unchanged row
    // count would put the table out of step with the section.
    section->setDisclosed(true);
    EXPECT_TRUE(recorder.inserted.empty());
    EXPECT_EQ(section->numberOfRows(), 3u);
    section->setDelegate(nullptr);
}

TEST(KRPrintSettingsTableViewSectionTest, PassesOnChangesOfItsOwnRowsOnly)
{
    const auto section
        = KRPrintSettingsTableViewSection::printSettingsTableViewSection(everydayPrintInfo(kAllSettingsChangeable), 10);
    SettingsSectionRecorder recorder;
    section->setDelegate(&recorder);
    section->update();
    // The section is itself a delegate for setting changes and forwards a change only if the
    // setting has a row at that moment. "quality" is an optional row not yet disclosed, so its
    // change stops here.
    section->settingsChangeNotifierDidChangeSetting(nullptr, "numberOfCopies", 1, 2);
    section->settingsChangeNotifierDidChangeSetting(nullptr, "quality", "draft", "best"); // hidden row
    EXPECT_EQ(recorder.changed, QStringList { "numberOfCopies" });
    section->setDelegate(nullptr);
}

TEST(KRPrintSettingsTableViewSectionTest, IndexesWithRange)
{
    EXPECT_TRUE(KRPrintSettingsTableViewSection::indexesWithRange(3, 0).empty());
    // The arguments are a start and a count, not two ends: 3 and 2 give rows 3 and 4.
    EXPECT_EQ(KRPrintSettingsTableViewSection::indexesWithRange(3, 2), (KRIndexSet { 3, 4 }));
}

} // namespace
