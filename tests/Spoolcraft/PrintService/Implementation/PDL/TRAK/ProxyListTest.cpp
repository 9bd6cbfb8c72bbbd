/*
 * Checks how printer families are found and listed. Building a TestProxy puts it at the front of
 * the shared trak::ProxyList and destroying it takes it out again, so the tests lean on
 * declaration order and scope. Lookups try the newest family first, and the listings of families
 * and models follow that same order.
 */
#include "ProxyList.h"
#include "PrinterFamilies.h"
#include "PrinterProxy.h"
#include "TestFamily.h"

#include <gtest/gtest.h>

#include <algorithm>

using traktest::TestProxy;

namespace {

// A name that is not there gives names.size(), one past the last valid index.
size_t IndexOf(const std::vector<std::string> &names, const std::string &name)
{
    return size_t(std::find(names.begin(), names.end(), name) - names.begin());
}

TEST(ProxyListTest, MatchByFamilyNameAndModelNames)
{
    // A '$' at the end of a name forbids a digit right after it: "Orvio Jet 10$" rejects "Orvio
    // Jet 100" but accepts the end of the text, a space or a byte above 0x7F. Names without it
    // match anywhere in the text, while the family name has to match exactly, case included.
    TestProxy proxy("TestMatchFamily", { "Orvio Jet 10$", "Orvio Photo", "", "Orvio Hidden" }, 5);
    EXPECT_EQ(proxy.ModelCount(), 2u); // the list ends at the first empty name
    struct Case
    {
        const char *text;
        bool match;
    } cases[] = {
        { "TestMatchFamily", true },
        { "testmatchfamily", false },
        { "NQ Orvio Photo 200", true },
        { "NQ Orvio Jet 10", true },
        { "Orvio Jet 10 Plus", true },
        { "Orvio Jet 10\xC3\xA9", true },
        { "Orvio Jet 100", false },
        // Only the first occurrence of a '$' name is looked at.
        { "Orvio Jet 100 / Orvio Jet 10", false },
        { "Orvio Hidden", false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(proxy.Match(c.text), c.match) << c.text;
}

TEST(ProxyListTest, LaterRegistrationIsFoundFirst)
{
    TestProxy first("TestFamilyFirst", { "Orvio Shared 3" }, 2);
    TestProxy second("TestFamilySecond", { "Orvio Shared 3", "Orvio Own 4" }, 3);
    EXPECT_EQ(trak::ProxyList::FindProxy("NQ Orvio Shared 3"), &second);
    EXPECT_EQ(trak::ProxyList::FindProxy("TestFamilyFirst"), &first);
    EXPECT_EQ(trak::ProxyList::FindProxy("Orvio Unknown"), nullptr);
    // A device ID is never taken for a model name.
    EXPECT_EQ(trak::ProxyList::FindProxy("MFG:NQ;MDL:Orvio Shared 3;"), nullptr);
    EXPECT_EQ(trak::ProxyList::FindProxy("MANUFACTURER:NQ;MODEL:Orvio Shared 3;"), nullptr);
    // A manufacturer key without a model key does not make a device ID, so this text is searched
    // like any model name and the later family wins.
    EXPECT_EQ(trak::ProxyList::FindProxy("MFG:NQ;Orvio Shared 3"), &second);
}

TEST(ProxyListTest, ListsFamiliesAndModelsInListOrder)
{
    trak::PrinterFamilies::EnsureRegistered(); // the kit's own families count as already there
    const size_t before = trak::ProxyList::Instance().Size();
    const size_t modelsBefore = trak::ProxyList::Instance().TotalModelCount();
    {
        TestProxy first("TestListFirst", { "Orvio A1", "Orvio A2" }, 2);
        TestProxy second("TestListSecond", { "Orvio B1" }, 3);
        EXPECT_EQ(trak::ProxyList::Instance().Size(), before + 2);
        EXPECT_EQ(trak::ProxyList::Instance().TotalModelCount(), modelsBefore + 3);

        const auto families = trak::ProxyList::FamilyNames();
        EXPECT_LT(IndexOf(families, "TestListSecond"), IndexOf(families, "TestListFirst"));
        const auto models = trak::ProxyList::ModelNames();
        const size_t b1 = IndexOf(models, "Orvio B1");
        // Guards the two reads below and also fails if "Orvio B1" is missing. The expected run is
        // B1, A1, A2: newest family first, but models within a family in their own order.
        ASSERT_LT(b1 + 2, models.size());
        EXPECT_EQ(models[b1 + 1], "Orvio A1");
        EXPECT_EQ(models[b1 + 2], "Orvio A2");
        const auto byFamily = trak::ProxyList::ModelsByFamily();
        EXPECT_EQ(byFamily.at("TestListFirst"), (std::vector<std::string> { "Orvio A1", "Orvio A2" }));

        // Null starts the walk; each call moves the cursor on and a null answer ends it.
        const trak::PrinterProxy *cursor = nullptr;
        std::vector<std::string> walked;
        while (const char *family = trak::ProxyList::NextFamily(cursor))
            walked.push_back(family);
        EXPECT_EQ(walked, families);
        int modelCursor = -1;
        std::vector<std::string> firstModels;
        while (const char *model = trak::ProxyList::NextModel(&first, modelCursor))
            firstModels.push_back(model);
        EXPECT_EQ(firstModels, (std::vector<std::string> { "Orvio A1", "Orvio A2" }));
        // At the end the cursor is back at its starting value of -1, ready for another walk.
        EXPECT_EQ(modelCursor, -1);
    }
    // Leaving the block destroyed both proxies, and the counts must fall back by 2 families and 3
    // models.
    EXPECT_EQ(trak::ProxyList::Instance().Size(), before);
    EXPECT_EQ(trak::ProxyList::Instance().TotalModelCount(), modelsBefore);
}

} // namespace
