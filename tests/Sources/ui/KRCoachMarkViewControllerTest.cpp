#include "Sources/ui/KRCoachMarkViewController.h"

#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

namespace {

class KRCoachMarkViewControllerTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        auto &defaults = platform::UserDefaults::standard();
        defaults.setObject(QVariant(), KRCoachMarkViewController::CoachmarksListKey);
        defaults.setObject(QVariant(), KRCoachMarkViewController::ShownHintsKey);
    }
};

TEST_F(KRCoachMarkViewControllerTest, rememberWhichCoachMarksWereShown)
{
    EXPECT_FALSE(KRCoachMarkViewController::coachMarkWasShown(QStringLiteral("printers")));
    EXPECT_FALSE(KRCoachMarkViewController::coachMarkWasShown(QString()));
    KRCoachMarkViewController::setWasShown(true, QStringLiteral("printers"));
    KRCoachMarkViewController::setWasShown(true, QString());
    KRCoachMarkViewController::setWasShown(false, QStringLiteral("preview"));
    EXPECT_TRUE(KRCoachMarkViewController::coachMarkWasShown(QStringLiteral("printers")));
    EXPECT_FALSE(KRCoachMarkViewController::coachMarkWasShown(QStringLiteral("preview")));

    // Stored under its key as a dictionary of booleans, written through to the file.
    const QVariantMap stored = platform::UserDefaults::standard().dictionaryForKey(QStringLiteral("KRCoachmarksList"));
    EXPECT_EQ(stored, (QVariantMap { { "printers", true }, { "preview", false } }));
}

TEST_F(KRCoachMarkViewControllerTest, shownHintsOnlyGrow)
{
    EXPECT_EQ(KRCoachMarkViewController::shownHintsForCoachMark(QString()), std::nullopt);
    EXPECT_EQ(KRCoachMarkViewController::shownHintsForCoachMark(QStringLiteral("preview")), QSet<QString>());
    KRCoachMarkViewController::setShownHints({ "a", "b" }, QStringLiteral("preview"));
    KRCoachMarkViewController::setShownHints({ "b", "c" }, QStringLiteral("preview"));
    KRCoachMarkViewController::setShownHints({ "x" }, QString());
    EXPECT_EQ(KRCoachMarkViewController::shownHintsForCoachMark(QStringLiteral("preview")),
        (QSet<QString> { "a", "b", "c" }));
    const QVariantMap stored
        = platform::UserDefaults::standard().dictionaryForKey(QStringLiteral("KRCoachmarkShownHints"));
    EXPECT_EQ(stored.value("preview").toStringList(), (QStringList { "a", "b", "c" }));
    EXPECT_EQ(stored.size(), 1);

    // A damaged entry is read as far as it holds names.
    platform::UserDefaults::standard().setObject(
        QVariantMap { { "preview", QVariantList { "a", 3, QVariantMap() } } }, QStringLiteral("KRCoachmarkShownHints"));
    EXPECT_EQ(KRCoachMarkViewController::shownHintsForCoachMark(QStringLiteral("preview")), QSet<QString> { "a" });
}

} // namespace
