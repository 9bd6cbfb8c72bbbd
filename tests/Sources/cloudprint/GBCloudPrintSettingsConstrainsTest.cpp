/*
 * Checks which values of a print setting stay open for a cloud printer, given the bins and lists
 * it reports. One table hands a name matcher a setting, a value and the offered names, and expects
 * the printer's own name back. The other builds a constrains object from elements, a matcher and
 * perhaps a paper, sets the current values, then compares what is left for one setting. Each row
 * there gets a new constrains object, so current values cannot leak between rows. Both tables
 * include laser rows, because the matcher decides how trays translate.
 */
#include "GBCloudPrintSettingsConstrains.h"

#include "Spoolcraft/PrintService/core/GBPaperDescriptionManager.h"

#include <gtest/gtest.h>

namespace {

// The plex string decides whether a bin can serve two-sided jobs: the cases below count both
// AutoDuplex and Duplex as able to, and None as unable.
QVariantMap constrainsBin(const QString &name, const QString &plex, const QStringList &sizes, const QStringList &types)
{
    return { { "name", name }, { "plex", plex }, { "supportedMediaSize", sizes }, { "supportedMediaType", types } };
}

// An inkjet: a two-sided main tray of plain office sizes, a one-sided photo tray.
QVariantMap inkjetElements()
{
    // The two bins share no size and no media type, so a paper or a media value singles out one of
    // them: photo-4x6-10x15 leaves PhotoTray, iso-a4 leaves Tray1. Changing a list here shifts the
    // expected values of the rows below.
    return { { "inputBin",
                 QVariantList { constrainsBin("Tray1", "AutoDuplex",
                                    { "IsoA4_210x297mm", "NaLetter_8.5x11in", "NaLegal_8.5x14in" }, { "Plain" }),
                     constrainsBin("PhotoTray", "None", { "NaIndex_4x6_4x6in" }, { "LightGlossy", "NQGlossy220" }) } },
        { "quality", QStringList { "Normal", "FastDraft" } }, { "color", QStringList { "Grey_K", "Color" } } };
}

// Drops order and duplicates, so expected values can be listed in any order.
QSet<QString> constrainsSet(const QStringList &values)
{
    return QSet<QString>(values.begin(), values.end());
}

std::optional<GBPaper> constrainsPaper(const QString &name)
{
    return GBPaperDescriptionManager::defaultManager().genericPaperNamed(name);
}

} // namespace

TEST(GBCPNameMatcherTest, Translations)
{
    const auto base = GBCPNameMatcher::defaultNameMatcher();
    const auto laser = GBCPNameMatcher::nameMatcherForModelName("Corin MFP M28w");
    // If both were the same object, the laser rows would say nothing about a separate table, so
    // the test stops here.
    ASSERT_NE(base, laser);
    // Shared pointers compare by address: the inkjet model must get the default object itself, and
    // a repeated laser lookup the same laser object as before.
    EXPECT_EQ(GBCPNameMatcher::nameMatcherForModelName("Inkjet 3700"), base);
    EXPECT_EQ(GBCPNameMatcher::nameMatcherForModelName("Corin MFP M28w"), laser);

    const struct
    {
        const char *what;
        std::shared_ptr<GBCPNameMatcher> matcher;
        QString setting;
        QVariant value;
        // No value means the match is made from the table alone: plain-paper gives Plain. An empty
        // list is different, since main-tray then finds nothing, while Upper and Lower make it
        // fall back to Upper, the first one offered.
        std::optional<QStringList> offered;
        // Left null where no match is expected. QString compares null and empty as equal, so
        // either result passes.
        QString expected;
    } cases[] = {
        { "photo paper, second choice only", base, "media", "photo-paper", QStringList { "NQGlossy220", "Plain" },
            "NQGlossy220" },
        { "photo paper, table order wins", base, "media", "photo-paper", QStringList { "NQGlossy220", "LightGlossy" },
            "LightGlossy" },
        { "main tray falls back to the first bin", base, "selectedTray", "main-tray", QStringList { "Upper", "Lower" },
            "Upper" },
        { "photo tray has no fallback", base, "selectedTray", "photo-tray", QStringList { "Upper", "Lower" }, {} },
        { "main tray, nothing offered", base, "selectedTray", "main-tray", QStringList {}, {} },
        { "laser photo tray, table order", laser, "selectedTray", "photo-tray", QStringList { "Tray2", "Tray1" },
            "Tray1" },
        { "laser main tray", laser, "selectedTray", "main-tray", QStringList { "Tray2", "Tray1" }, "Tray2" },
        { "laser media as the base", laser, "media", "plain-paper", std::nullopt, "Plain" },
        { "portrait without a list", base, "orientation", 0, std::nullopt, "Portrait" },
        { "landscape without a list", base, "orientation", 1, std::nullopt, "Landscape" },
        { "duplex off without a list", base, "duplex-mode", "off", std::nullopt, "None" },
        { "duplex on without a list", base, "duplex-mode", "on", std::nullopt, "Duplex" },
        { "unknown value", base, "quality", "best", std::nullopt, {} },
        { "copies have no table", base, "numberOfCopies", 2, std::nullopt, {} },
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.matcher->matchedCPValueForSettingName(c.setting, c.value, c.offered), c.expected) << c.what;
}

TEST(GBCloudPrintSettingsConstrainsTest, AllowedValues)
{
    const auto base = GBCPNameMatcher::defaultNameMatcher();
    const auto laser = GBCPNameMatcher::nameMatcherForModelName("Corin Pro 400dn");
    // A missing quality key and an empty quality list are told apart: without the key both normal
    // and draft stay allowed, with the empty list neither does.
    QVariantMap noQuality = inkjetElements();
    noQuality.remove("quality");
    QVariantMap emptyQuality = inkjetElements();
    emptyQuality.insert("quality", QStringList());
    // Only Tray2 holds legal, so na-legal leaves one duplex bin and both off and on. Letter is in
    // both bins, so na-letter keeps both trays, which the laser table reads as main-tray (Tray2)
    // and photo-tray (Tray1).
    const QVariantMap laserElements { { "inputBin",
        QVariantList { constrainsBin("Tray2", "Duplex", { "NaLegal_8.5x14in", "NaLetter_8.5x11in" }, { "Plain" }),
            constrainsBin("Tray1", "None", { "NaLetter_8.5x11in" }, { "Plain" }) } } };

    const struct
    {
        const char *what;
        QVariantMap elements;
        std::shared_ptr<GBCPNameMatcher> matcher;
        // Empty means no paper, so the bins are not narrowed by size.
        QString paper;
        // With this set, na-legal on the inkjet gives only off, although Tray1 itself is
        // AutoDuplex.
        bool legalDuplexDisabled;
        // These values narrow the bins before the asked setting is worked out: duplex-mode on
        // leaves only Tray1, so selectedTray yields main-tray, while off drops no bin. A tray that
        // matches no bin leaves an empty set, not the full one.
        QVariantMap current;
        QString setting;
        // No value means the setting is not constrained, an empty list that nothing is allowed.
        // With photo-paper only the one-sided PhotoTray is left, and duplex-mode then has no value
        // rather than off alone.
        std::optional<QStringList> expected;
    } cases[] = {
        { "media of every bin", inkjetElements(), base, {}, false, {}, "media",
            QStringList { "plain-paper", "photo-paper" } },
        { "media of the bins holding the paper", inkjetElements(), base, "photo-4x6-10x15", false, {}, "media",
            QStringList { "photo-paper" } },
        { "a borderless paper counts as its bordered name", inkjetElements(), base, "photo-4x6-10x15-borderless", false,
            {}, "media", QStringList { "photo-paper" } },
        { "no quality list allows both", noQuality, base, {}, false, {}, "quality", QStringList { "normal", "draft" } },
        { "an empty quality list allows neither", emptyQuality, base, {}, false, {}, "quality", QStringList {} },
        { "colour modes", inkjetElements(), base, {}, false, {}, "colorMode",
            QStringList { "black-and-white", "color" } },
        { "a tray matching no bin leaves no bin (media)", inkjetElements(), base, {}, false,
            { { "selectedTray", "auto-tray-selection" } }, "media", QStringList {} },
        { "a tray matching no bin leaves no bin (trays)", inkjetElements(), base, {}, false,
            { { "selectedTray", "auto-tray-selection" } }, "selectedTray", QStringList {} },
        { "a chosen tray keeps its bin", inkjetElements(), base, {}, false, { { "selectedTray", "photo-tray" } },
            "media", QStringList { "photo-paper" } },
        { "duplex on keeps duplex bins only", inkjetElements(), base, {}, false, { { "duplex-mode", "on" } },
            "selectedTray", QStringList { "main-tray" } },
        { "duplex off keeps every bin", inkjetElements(), base, {}, false, { { "duplex-mode", "off" } }, "selectedTray",
            QStringList { "main-tray", "photo-tray" } },
        { "photo media keeps the photo bin", inkjetElements(), base, {}, false, { { "media", "photo-paper" } },
            "duplex-mode", std::nullopt },
        { "duplex on a duplex bin", inkjetElements(), base, "iso-a4", false, {}, "duplex-mode",
            QStringList { "off", "on" } },
        { "legal one-sided on a non-laser printer", inkjetElements(), base, "na-legal", true, {}, "duplex-mode",
            QStringList { "off" } },
        { "legal two-sided on a laser printer", laserElements, laser, "na-legal", false, {}, "duplex-mode",
            QStringList { "off", "on" } },
        { "laser trays by the laser table", laserElements, laser, "na-letter", false, {}, "selectedTray",
            QStringList { "main-tray", "photo-tray" } },
        { "paper option is not constrained", inkjetElements(), base, {}, false, {}, "paper-option", std::nullopt },
        { "copies are not constrained", inkjetElements(), base, {}, false, {}, "numberOfCopies", std::nullopt },
    };
    for (const auto &c : cases) {
        const std::optional<GBPaper> paper = c.paper.isEmpty() ? std::nullopt : constrainsPaper(c.paper);
        // Catches a paper name that the manager does not resolve; the row would otherwise run
        // without a paper and check something else.
        ASSERT_EQ(paper.has_value(), !c.paper.isEmpty()) << c.what;
        auto constrains = GBCloudPrintSettingsConstrains::create(c.elements, c.matcher, paper);
        ASSERT_NE(constrains, nullptr);
        constrains->setLegalDuplexDisabled(c.legalDuplexDisabled);
        constrains->setCurrentValueSet(c.current);
        const auto allowed = constrains->availableValueSetForSetting(c.setting);
        // Presence is compared first because the dereferences below need both optionals to hold a
        // value. This check is fatal and ends the whole test at a mismatch, whereas the set
        // comparison lets later rows run.
        ASSERT_EQ(allowed.has_value(), c.expected.has_value()) << c.what;
        if (allowed) {
            EXPECT_EQ(*allowed, constrainsSet(*c.expected)) << c.what;
        }
    }
}

// Creation gives a null pointer when the elements or the matcher are missing. An empty map still
// counts as present elements, and the object made from it reports isEmpty as false, so isEmpty
// does not tell that the map had no entries.
TEST(GBCloudPrintSettingsConstrainsTest, NeedsElementsAndMatcher)
{
    EXPECT_EQ(GBCloudPrintSettingsConstrains::create(std::nullopt, GBCPNameMatcher::defaultNameMatcher(), {}), nullptr);
    EXPECT_EQ(GBCloudPrintSettingsConstrains::create(inkjetElements(), nullptr, {}), nullptr);
    auto constrains = GBCloudPrintSettingsConstrains::create(QVariantMap(), GBCPNameMatcher::defaultNameMatcher(), {});
    ASSERT_NE(constrains, nullptr);
    EXPECT_FALSE(constrains->isEmpty());
}
