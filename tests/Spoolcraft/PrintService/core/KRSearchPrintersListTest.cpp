/*
 * Follows a search string from its split into keywords, through the match against a printer's
 * groups of words, to the filtered list. A printer stays in the list when each keyword occurs in
 * one of its groups, and the share of the words a keyword covers decides which group is shown for
 * it. The words come from KRPrinterSearchCriteriaManager, which also tells the list when they have
 * changed. The first tests check the parts alone, and the SearchListTest ones run a whole list
 * over two registered printers.
 */
#include "KRSearchPrintersList.h"
#include "KRPrintersManagerPrintersList.h"
#include "PrintersListFakes.h"

#include <gtest/gtest.h>

TEST(KRSearchPrintersList, KeywordsAreTheTrimmedNonEmptyPiecesBetweenCommas)
{
    // Only commas separate keywords, so "second floor" stays one keyword with its inner space.
    // Pieces that are empty after trimming vanish, while repeated ones are kept.
    const QList<QPair<QString, QStringList>> cases {
        { " office ,\tlab ,,", { "office", "lab" } },
        { "  second floor\t", { "second floor" } },
        { ", ,\t,", {} },
        { "", {} },
        { "a,b , a", { "a", "b", "a" } },
    };
    for (const auto &[text, keywords] : cases)
        EXPECT_EQ(KRSearchPrintersList::keywordsFromSearchString(text), keywords) << text.toStdString();
}

TEST(KRSearchCriteriaGroup, EqualityIgnoresHiddenAndTheArchiveKeepsBoth)
{
    auto visible = std::make_shared<KRSearchCriteriaGroup>(QStringList { "A", "B" });
    KRSearchCriteriaGroup hidden({ "A", "B" });
    hidden.setHidden(true);
    EXPECT_TRUE(visible->isEqual(hidden));
    // The order of the keywords counts: the same two words swapped make a different group.
    EXPECT_FALSE(visible->isEqual(KRSearchCriteriaGroup({ "B", "A" })));
    EXPECT_EQ(visible->stringWithKeywords(), "A, B");

    const auto copy = platform::KeyedUnarchiver::unarchiveObjectOfClass<KRSearchCriteriaGroup>(
        platform::KeyedArchiver::archivedData(hidden));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->keywords(), hidden.keywords());
    // Equality ignores the hidden flag, so the flag has to be checked on its own to show that it
    // survived the archive.
    EXPECT_TRUE(copy->isHidden());
}

TEST(KRPrintersListSearchFilterEntry, CorrelationIsTheShareOfTheWordsCovered)
{
    using Entry = KRPrintersListSearchFilterEntry;
    // "off" covers 3 of the 6 letters of "Office", which gives 0.5. "AB" occurs twice in "abab"
    // and covers all of it. In "aaa" the matches may not overlap, so "aa" counts once and gives
    // 2/3. An empty keyword or word gives 0.
    EXPECT_FLOAT_EQ(Entry::correlationForSearchKeyword("off", "Office"), 0.5f);
    EXPECT_FLOAT_EQ(Entry::correlationForSearchKeyword("AB", "abab"), 1.0f);
    EXPECT_FLOAT_EQ(Entry::correlationForSearchKeyword("aa", "aaa"), 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(Entry::correlationForSearchKeyword("x", "Office"), 0.0f);
    EXPECT_FLOAT_EQ(Entry::correlationForSearchKeyword("", "Office"), 0.0f);
    EXPECT_FLOAT_EQ(Entry::correlationForSearchKeyword("x", ""), 0.0f);

    Entry entry(
        { "lab", "OFF", "zz" }, std::make_shared<KRSearchCriteriaGroup>(QStringList { "Office", "Lab office" }));
    // "OFF" comes before "lab" although it was given after it, and "zz" is left out because it
    // occurs in neither word.
    EXPECT_EQ(entry.matchedSearchKeywords(), (QStringList { "OFF", "lab" }));
    // The result is the mean over the group's words: 3 of 6 letters in "Office" is 0.5, 3 of 10 in
    // "Lab office" is 0.3, so 0.4. The keyword is found although it was stored in capitals.
    EXPECT_FLOAT_EQ(entry.correlationForSearchKeyword("off"), (0.5f + 0.3f) / 2);
}

namespace {

// Sets up two registered printers and a monitored search list over them. The member order matters:
// services are made before they are registered, and the source and the criteria manager before the
// list that takes them.
struct SearchListTest : ::testing::Test
{
    ScopedPrinterKinds kinds;
    GBPrintersManager printers;
    KRPrinterSearchCriteriaManager criteria { &printers };
    std::shared_ptr<FakePrintService> officeService = named("OFFICE", "Office", "Office Jet Pro");
    std::shared_ptr<FakePrintService> kitchenService = named("KITCHEN", "Kitchen", "Kitchen Laser");
    GBPrinter::Ptr office = printers.registerPrintService(officeService);
    GBPrinter::Ptr kitchen = printers.registerPrintService(kitchenService);
    std::shared_ptr<KRPrintersManagerPrintersList> source = std::make_shared<KRPrintersManagerPrintersList>(&printers);
    KRSearchPrintersList list { source, &criteria };
    PrintersListRecorder recorder;

    static std::shared_ptr<FakePrintService> named(const QString &serial, const QString &name, const QString &readable)
    {
        auto service = rasterService(serial);
        service->serviceName = name;
        service->readableName = readable;
        return service;
    }
    SearchListTest()
    {
        list.addDelegate(&recorder);
        list.startMonitoring();
        recorder.events.clear();
    }
    // Monitoring ends while the recorder still exists, since the recorder is declared after the
    // list and destroyed before it.
    ~SearchListTest() override { list.stopMonitoring(); }
};

} // namespace

TEST_F(SearchListTest, EveryKeywordMustOccurInSomeGroupIgnoringCase)
{
    // Neither string yields a keyword, so nothing is filtered and both printers stay.
    for (const QString text : { "", " , ,," })
        list.setSearchString(text);
    EXPECT_EQ(identifiersOf(list.objects()), (QStringList { "OFFICE", "KITCHEN" }));

    list.setSearchString("oFF");
    EXPECT_EQ(identifiersOf(list.objects()), QStringList { "OFFICE" });
    // The name covers more of itself than the longer name does.
    EXPECT_EQ(list.criteriaStringForPrinter(office), "Office");

    // Different keywords may match different groups.
    list.setSearchString("office, pro");
    EXPECT_EQ(identifiersOf(list.objects()), QStringList { "OFFICE" });
    EXPECT_EQ(list.criteriaStringForPrinter(office), "Office Jet Pro");
    // Each printer matches just one of the two keywords, and one is not enough.
    list.setSearchString("office, laser");
    EXPECT_TRUE(list.objects().isEmpty());

    recorder.events.clear();
    const QString same = list.searchString();
    list.setSearchString(same);
    EXPECT_TRUE(recorder.events.isEmpty());
}

TEST_F(SearchListTest, AHiddenGroupMatchesButIsNotShown)
{
    kinds.hooks.searchString
        = [](const GBPrinter &p) { return p.identifier() == "KITCHEN" ? QStringLiteral("Building 7") : QString(); };
    list.setSearchString("building");
    EXPECT_EQ(list.objects(), QList<GBPrinter::Ptr> { kitchen });
    EXPECT_TRUE(list.criteriaStringForPrinter(kitchen).isNull());
    // A visible group ranks before a hidden one.
    kinds.hooks.email = [](const GBPrinter &) { return QStringLiteral("building@example.com"); };
    // The e-mail appears after the search was made, so the printer's criteria are updated before
    // the shown string is asked for again.
    criteria.updatePrinterSearchCriterias(kitchen);
    EXPECT_EQ(list.criteriaStringForPrinter(kitchen), "building@example.com");
}

TEST_F(SearchListTest, NewWordsFromTheCriteriaManagerFilterThePrinterAgain)
{
    list.setSearchString("office");
    recorder.events.clear();

    // Both texts have to change, because a remaining "Office" in either of them would keep the
    // printer in the list.
    officeService->serviceName = officeService->readableName = "Lab";
    kitchenService->readableName = "Back office";
    criteria.updatePrinterSearchCriterias(office);
    criteria.updatePrinterSearchCriterias(kitchen);
    // The list is empty once OFFICE has gone, so KITCHEN is inserted at position 0.
    EXPECT_EQ(recorder.events, (QStringList { "remove OFFICE@0", "insert KITCHEN@0" }));
    EXPECT_EQ(list.criteriaStringForPrinter(kitchen), "Back office");
}
