#include "KRMSVDirectoriesList.h"
#include "KRMSVDirectoriesTableViewSection.h"
#include "KRMSVDirectoryPrinterCell.h"
#include "KRMSVPrintLocationServices.h"
#include "PrintLocationListsSupport.h"

#include "Spoolcraft/PrintService/core/GBPrintersManager.h"
#include "platform/Device.h"

#include <gtest/gtest.h>

using namespace printlocationlists;

namespace {

struct DirectoryLocationRow
{
    const char *id;
    const char *directory;
    std::optional<double> metres;
};

QList<QStringList> directoryRowsOf(KRMSVDirectoriesList &list)
{
    QList<QStringList> rows;
    for (const auto &directory : list.directoryLists())
        rows << idsOf(directory->objects());
    return rows;
}

// What the directories list told its delegates, one line a call.
class DirectoriesListRecorder : public KRObjectsListDelegate<GBPrinter::Ptr>
{
public:
    void objectsListDidInsertObjects(
        KRObjectsList<GBPrinter::Ptr> *, const QList<GBPrinter::Ptr> &, const platform::IndexSet &indexes) override
    {
        record(QStringLiteral("insert"), indexes);
    }
    void objectsListDidRemoveObjects(
        KRObjectsList<GBPrinter::Ptr> *, const QList<GBPrinter::Ptr> &, const platform::IndexSet &indexes) override
    {
        record(QStringLiteral("remove"), indexes);
    }
    void objectsListDidUpdateObjects(
        KRObjectsList<GBPrinter::Ptr> *, const QList<GBPrinter::Ptr> &, const platform::IndexSet &indexes) override
    {
        record(QStringLiteral("update"), indexes);
    }
    void objectsListDidChange(KRObjectsList<GBPrinter::Ptr> *) override { lines << QStringLiteral("change"); }

    QStringList lines;

private:
    void record(const QString &kind, const platform::IndexSet &indexes)
    {
        QStringList at;
        for (qsizetype index : indexes)
            at << QString::number(index);
        lines << kind + QLatin1Char(' ') + at.join(QLatin1Char(','));
    }
};

class KRMSVDirectoriesListTest : public ::testing::Test
{
protected:
    void TearDown() override { GBPrintersManager::defaultManager().setCurrentPrinter(nullptr); }

    std::shared_ptr<PrintLocationsScriptedList> printersOf(const QList<DirectoryLocationRow> &rows)
    {
        auto list = std::make_shared<PrintLocationsScriptedList>();
        for (const auto &row : rows)
            list->printers << locationOf(QString::fromLatin1(row.id), QString::fromLatin1(row.directory), row.metres);
        return list;
    }
};

} // namespace

TEST_F(KRMSVDirectoriesListTest, GroupsByDirectoryIdNearestFirstInTheOrderDirectoriesAreMet)
{
    const struct
    {
        const char *name;
        QList<DirectoryLocationRow> printers;
        QList<QStringList> rows;
    } cases[] = {
        { "no printers", {}, {} },
        { "one directory, two instances", { { "far", "D", 900 }, { "near", "D", 100 } }, { { "near", "far" } } },
        { "no directory makes no row", { { "lone", "", 10 } }, {} },
        { "directories by first printer",
            { { "a1", "A", 500 }, { "b1", "B", 100 }, { "none", "", 1 }, { "a2", "A", 50 } },
            { { "a2", "a1" }, { "b1" } } },
        { "unknown distance goes last", { { "x", "A", std::nullopt }, { "y", "A", 3000 } }, { { "y", "x" } } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        KRMSVDirectoriesList list(printersOf(c.printers));
        EXPECT_EQ(directoryRowsOf(list), c.rows);
        EXPECT_EQ(list.objects().size(), c.rows.size());
    }
}

TEST_F(KRMSVDirectoriesListTest, ReportsRowChangesAtTheirIndexesWhileMonitoring)
{
    auto printers = printersOf({ { "a1", "A", 500 }, { "b1", "B", 100 } });
    KRMSVDirectoriesList list(printers);
    DirectoriesListRecorder recorder;
    list.addDelegate(&recorder);
    ASSERT_TRUE(list.startMonitoring());
    recorder.lines.clear();

    // A location of a directory already shown updates its row; a new directory appends a row.
    const auto a2 = locationOf(QStringLiteral("a2"), QStringLiteral("A"), 50);
    printers->append(a2);
    const auto c1 = locationOf(QStringLiteral("c1"), QStringLiteral("C"), 10);
    printers->append(c1);
    EXPECT_EQ(recorder.lines, QStringList({ "update 0", "insert 2" }));
    EXPECT_EQ(directoryRowsOf(list), QList<QStringList>({ { "a2", "a1" }, { "b1" }, { "c1" } }));
    EXPECT_EQ(idsOf(list.objects()), QStringList({ "a2", "b1", "c1" }));

    // One of two leaving updates the row; the last leaving removes it at its former index.
    recorder.lines.clear();
    printers->remove(printers->printers.at(0));
    printers->remove(printers->printers.at(0));
    EXPECT_EQ(recorder.lines, QStringList({ "update 0", "remove 1" }));
    EXPECT_EQ(directoryRowsOf(list), QList<QStringList>({ { "a2" }, { "c1" } }));

    // A location without a directory shows in no row.
    recorder.lines.clear();
    printers->append(locationOf(QStringLiteral("none"), QString(), 5));
    EXPECT_TRUE(recorder.lines.isEmpty());

    // A directory that comes back gets a new row at the end.
    printers->append(locationOf(QStringLiteral("b2"), QStringLiteral("B"), 70));
    EXPECT_EQ(recorder.lines, QStringList({ "insert 2" }));

    EXPECT_TRUE(list.stopMonitoring());
    recorder.lines.clear();
    printers->append(locationOf(QStringLiteral("d1"), QStringLiteral("D"), 70));
    EXPECT_TRUE(recorder.lines.isEmpty());
    list.removeDelegate(&recorder);
}

TEST_F(KRMSVDirectoriesListTest, WholeChangeOfThePrintersReachesTheRowsAlsoWhenOnlyADirectoryChanged)
{
    auto printers = printersOf({ { "a1", "A", 500 }, { "b1", "B", 100 } });
    KRMSVDirectoriesList list(printers);
    DirectoriesListRecorder recorder;
    list.addDelegate(&recorder);
    ASSERT_TRUE(list.startMonitoring());
    recorder.lines.clear();

    // The directory lists hear of the change first and rebuild; the rows must still be told.
    printers->printers.append(locationOf(QStringLiteral("a2"), QStringLiteral("A"), 50));
    printers->notifyDelegateDidChange();
    EXPECT_EQ(recorder.lines, QStringList({ "change" }));
    EXPECT_EQ(directoryRowsOf(list), QList<QStringList>({ { "a2", "a1" }, { "b1" } }));

    recorder.lines.clear();
    printers->notifyDelegateDidChange();
    EXPECT_TRUE(recorder.lines.isEmpty());
    list.stopMonitoring();
    list.removeDelegate(&recorder);
}

TEST_F(KRMSVDirectoriesListTest, SelectedPrinterKeepsTheCurrentPrinterAndRadiusIsTheFarthest)
{
    auto printers = printersOf({ { "near", "A", 100 }, { "mid", "A", 700 }, { "far", "A", 2400 } });
    KRMSVDirectoriesList list(printers);
    const auto directory = list.directoryLists().value(0);
    ASSERT_TRUE(directory);
    EXPECT_EQ(directory->name(), QStringLiteral("A"));
    EXPECT_EQ(directory->numberOfPrinters(), 3u);
    EXPECT_EQ(directory->printersRadius(), 2400.0);
    EXPECT_FALSE(directory->containsCurrentPrinter());
    EXPECT_EQ(idOf(directory->selectedPrinter()), QStringLiteral("near"));

    GBPrintersManager::defaultManager().setCurrentPrinter(printers->printers.at(1));
    EXPECT_TRUE(directory->containsCurrentPrinter());
    EXPECT_EQ(idOf(directory->selectedPrinter()), QStringLiteral("mid"));

    // The services tell the list screen the row's printers, the chosen one first.
    KRMSVPrintLocationServices services;
    EXPECT_EQ(idsOf(services.directoryPrinters(&list, list.objects().value(0))), QStringList({ "mid", "near", "far" }));

    KRMSVDirectoriesList single(printersOf({ { "only", "B", 640 } }));
    EXPECT_EQ(single.directoryLists().value(0)->printersRadius(), 640.0);
}

TEST_F(KRMSVDirectoriesListTest, SectionShowsOneDirectoryCellPerRowOfTheDeviceKind)
{
    const auto saved = platform::Device::current().userInterfaceIdiom();
    for (const auto idiom :
        { platform::Device::UserInterfaceIdiom::Phone, platform::Device::UserInterfaceIdiom::Pad }) {
        platform::Device::current().setUserInterfaceIdiom(idiom);
        auto list = std::make_shared<KRMSVDirectoriesList>(
            printersOf({ { "a1", "A", 500 }, { "b1", "B", 100 }, { "a2", "A", 50 } }));
        KRMSVDirectoriesTableViewSection section(list);
        EXPECT_EQ(section.numberOfRows(), 2u);
        EXPECT_EQ(section.cellHeightForRowIndex(0, nullptr), 81);
        std::unique_ptr<platform::ui::TableViewCell> cell(section.cellForRowIndex(1, nullptr));
        auto *directoryCell = qobject_cast<KRMSVDirectoryPrinterCell *>(cell.get());
        ASSERT_TRUE(directoryCell);
        EXPECT_EQ(directoryCell->reuseIdentifier(), QStringLiteral("MSVDirectoryPrinterCell"));
        EXPECT_EQ(bool(qobject_cast<KRiPadMSVDirectoryPrinterCell *>(cell.get())),
            idiom == platform::Device::UserInterfaceIdiom::Pad);
        EXPECT_EQ(directoryCell->directory(), list->directoryLists().at(1));
        EXPECT_EQ(section.cellForRowIndex(2, nullptr), nullptr);
    }
    platform::Device::current().setUserInterfaceIdiom(saved);
}
