/*
 * Opens the quality, orientation and paper value screens, taps their rows and compares what the
 * delegate hears with the value left in the print info. The fixture hooks a recorder in as
 * delegate and then shows the screen in a navigation controller. The quality and paper screens
 * announce themselves with a begin report as they open, while the orientation screen reports only
 * a real change.
 */
#include "PrintConfigScreenFixture.h"

#include "Sources/printconfig/GBPapersTableViewController.h"
#include "Sources/printconfig/GBSettingTableViewController.h"
#include "Sources/printconfig/KRPrintSettingOrientationTableViewController.h"
#include "platform/ui/Label.h"

using namespace printconfigtest;

namespace {

// Every report a value screen makes, one line each.
class ValueScreenRecorder : public MPSettingsChangeNotifierDelegate
{
public:
    void settingsChangeNotifierWillBeginSettingChange(MPSettingsChangeNotifier *, const QString &setting) override
    {
        lines << QStringLiteral("begin ") + setting;
    }
    void settingsChangeNotifierDidChangeSetting(
        MPSettingsChangeNotifier *, const QString &setting, const QVariant &from, const QVariant &to) override
    {
        // Both values go through QVariant::toString, so a change of quality reads "quality
        // best->draft". A value that QVariant cannot turn into a string leaves an empty text here.
        lines << QStringLiteral("%1 %2->%3").arg(setting, from.toString(), to.toString());
    }
    QStringList lines;
};

class KRPrintSettingValueScreensTest : public PrintConfigScreenTest
{
protected:
    // The recorder is attached before the screen reaches the window, since a begin report made
    // while the screen appears would otherwise be missed.
    void push(const std::shared_ptr<MPChangeableSettingsTableViewController> &valueScreen)
    {
        valueScreen->setDelegate(&recorder);
        navigation = std::make_shared<platform::ui::NavigationController>(valueScreen);
        window->setRootViewController(navigation);
        settle();
    }
    ValueScreenRecorder recorder;
};

} // namespace

TEST_F(KRPrintSettingValueScreensTest, ChosenValueIsWrittenAtOnceAndReported)
{
    auto info = GBPrintInfo::defaultEverydayProfilePrintInfo();
    info->setQuality("best");
    // The list sets the row order and the map only supplies the labels, so row 0 is "draft" and
    // row 1 is "best".
    auto quality = std::make_shared<GBSettingTableViewController>(
        info, "quality", QVariantList { "draft", "best" }, QVariantMap { { "draft", "Draft" }, { "best", "Best" } });
    push(quality);
    EXPECT_EQ(recorder.lines, QStringList { "begin quality" });
    tapValueRow(quality.get(), 0);
    EXPECT_EQ(recorder.lines.last(), "quality best->draft");
    EXPECT_EQ(info->quality(), "draft");
    EXPECT_EQ(quality->tableView()->cellForRowAtIndexPath(platform::ui::IndexPath::forRow(0, 0))->textLabel()->text(),
        "Draft");
}

TEST_F(KRPrintSettingValueScreensTest, SameOrientationAgainReportsNothing)
{
    auto info = GBPrintInfo::defaultEverydayProfilePrintInfo();
    info->setPrintOrientationMode(1);
    // Starting from a known 0 makes the later report exactly "orientation 0->1".
    info->setPrintOrientation(0);
    auto orientation = std::make_shared<KRPrintSettingOrientationTableViewController>(info);
    push(orientation);
    const QVariantList values = info->availableValuesForPrintSetting("orientation").value_or(QVariantList());
    // The row is looked up by value, so the test does not depend on the order of the list. indexOf
    // gives -1 for a missing value, which the assertions below catch before it is used as a row.
    const int portrait = int(values.indexOf(QVariant::fromValue<quint64>(0)));
    const int landscape = int(values.indexOf(QVariant::fromValue<quint64>(1)));
    ASSERT_GE(portrait, 0);
    ASSERT_GE(landscape, 0);
    EXPECT_EQ(orientation->title(), "Orientation");
    const auto *current = orientation->tableView()->cellForRowAtIndexPath(platform::ui::IndexPath::forRow(portrait, 0));
    EXPECT_EQ(current->textLabel()->text(), "Portrait");
    EXPECT_EQ(current->accessoryType(), platform::ui::TableViewCell::AccessoryType::Checkmark);
    tapValueRow(orientation.get(), portrait);
    EXPECT_TRUE(recorder.lines.isEmpty()); // nor does it announce itself
    tapValueRow(orientation.get(), landscape);
    EXPECT_EQ(recorder.lines, QStringList { "orientation 0->1" });
    EXPECT_EQ(info->printOrientation(), 1u);
}

TEST_F(KRPrintSettingValueScreensTest, PaperListChecksTheCurrentOptionAndReportsTheChoice)
{
    const auto a = settingsPrinter("A");
    auto info = printInfoFor("everyday", a);
    // The paper is set before the screen is built, so its first checkmark must be on the letter
    // row.
    info->setPaper(genericPaper("na-letter"));
    auto papers = std::make_shared<GBPapersTableViewController>(info);
    push(papers);
    EXPECT_EQ(recorder.lines, QStringList { "begin paper-option" });
    const QList<GBPaperOption> options = info->availablePaperOptions();
    const int letter = paperRow(info, "na-letter");
    const int a4 = paperRow(info, "iso-a4");
    ASSERT_GE(letter, 0);
    ASSERT_GE(a4, 0);
    platform::ui::TableView *t = papers->tableView();
    EXPECT_EQ(t->cellForRowAtIndexPath(platform::ui::IndexPath::forRow(letter, 0))->accessoryType(),
        platform::ui::TableViewCell::AccessoryType::Checkmark);
    tapValueRow(papers.get(), a4);
    EXPECT_EQ(info->paperOption()->name(), "iso-a4");
    // One line from opening the screen and one from the tap.
    ASSERT_EQ(recorder.lines.size(), 2);
    EXPECT_TRUE(recorder.lines[1].startsWith("paper-option "));
    // The same table is asked again without reopening the screen, so the checkmark must have
    // followed the choice.
    EXPECT_EQ(t->cellForRowAtIndexPath(platform::ui::IndexPath::forRow(a4, 0))->accessoryType(),
        platform::ui::TableViewCell::AccessoryType::Checkmark);
    // A row the list does not have changes nothing.
    papers->didSelectRowAtIndexPath(t, platform::ui::IndexPath::forRow(int(options.size()), 0));
    // Rows run from 0 to size - 1, so the row selected above is the first one past the end. It is
    // passed straight to the screen because there is no such row to tap.
    EXPECT_EQ(recorder.lines.size(), 2);
}
