/*
 * Tests the parental lock: its PIN, its restricted areas, the listeners it tells and the record it
 * keeps in the user defaults. The manager is a shared instance, so the fixture resets it around
 * each test. To see what survives a restart, a test saves through one manager, has the fixture
 * drop it and put the record back, and then questions the new instance. Raw record bytes are
 * compared as well, to show when a save did or did not happen. Listeners must be removed before
 * such a restart, because it deletes the manager they are attached to.
 */
#include "KRRestrictionsManager.h"

#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

namespace {

// Turns each callback into a text line, so tests can compare the number, order and content of the
// calls. The bool is printed as a number: "enabled 1" for on, "area Web 0" for an area without the
// requirement.
struct RestrictionsListener : KRRestrictionsManagerDelegate
{
    QStringList log;
    void restrictionsManagerDidEnableRestrictions(KRRestrictionsManager *, bool enabled) override
    {
        log << QStringLiteral("enabled %1").arg(enabled);
    }
    void restrictionsManagerDidChangeRestrictionsForArea(KRRestrictionsManager *, KRRestrictionArea *area) override
    {
        log << QStringLiteral("area %1 %2").arg(area->name()).arg(area->isPasscodeRequired());
    }
};

// Resets the shared manager before and after each test, so that neither a lock nor a stored record
// leaks from one test to the next.
class KRRestrictionsManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { KRRestrictionsManager::resetSharedRestrictionsManager(); }
    void TearDown() override { KRRestrictionsManager::resetSharedRestrictionsManager(); }

    // Empty when nothing has been stored, which the tests use as the sign that no save has
    // happened.
    static QByteArray storedRecord()
    {
        return platform::UserDefaults::standard().dataForKey(KRRestrictionsManager::userDefaultsKey);
    }
    // The shared manager as the next start of the program reads it.
    static KRRestrictionsManager &restarted()
    {
        // Copied before the reset, because resetting drops the stored record along with the
        // manager. Without the copy the next instance would start as on a first run.
        const QByteArray record = storedRecord();
        KRRestrictionsManager::resetSharedRestrictionsManager();
        // An absent record stays absent: writing an empty one would be a different starting state
        // from having none.
        if (!record.isEmpty())
            platform::UserDefaults::standard().setObject(record, KRRestrictionsManager::userDefaultsKey);
        // A new instance. References and area pointers taken from the earlier manager must not be
        // used after this call.
        return KRRestrictionsManager::sharedRestrictionsManager();
    }
};

// A record of an earlier version: the PIN as typed.
class ClearPasscodeRecord : public platform::Coding
{
public:
    // The archive names the manager's class instead of this one, so that reading it back yields a
    // manager.
    QString archiveClassName() const override { return QStringLiteral("KRRestrictionsManager"); }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override
    {
        coder.encodeValue(QStringLiteral("4711"), QStringLiteral("passcode"));
        KRRestrictionArea web(QStringLiteral("Web"), QStringLiteral("Web"));
        // Set to true because a freshly created default area has false; the test can then tell a
        // restored area from a new one.
        web.setPasscodeRequired(true);
        coder.encodeObjectList({ &web }, QStringLiteral("restrictionAreas"));
    }
};

} // namespace

TEST_F(KRRestrictionsManagerTest, FirstStartIsUnlockedWithoutAreas)
{
    auto &manager = KRRestrictionsManager::sharedRestrictionsManager();
    EXPECT_FALSE(manager.areRestrictionsEnabled());
    EXPECT_TRUE(manager.restrictionAreas().isEmpty());
    // An unknown name gives null, so callers have to check before using the result.
    EXPECT_EQ(manager.restrictionAreaWithName(QStringLiteral("Web")), nullptr);
    EXPECT_TRUE(storedRecord().isEmpty()) << "a fresh manager is not stored before its first change";
}

TEST_F(KRRestrictionsManagerTest, EnablingAddsWebNotRequiredAndTellsListeners)
{
    auto &manager = KRRestrictionsManager::sharedRestrictionsManager();
    RestrictionsListener listener;
    manager.addDelegate(&listener);
    // Starts out non-null on purpose: the later null check shows that success clears an old error
    // and does not merely leave the variable alone.
    platform::ErrorPtr error = std::make_shared<platform::Error>(QStringLiteral("x"), 1);
    ASSERT_TRUE(manager.enableRestrictionsWithPasscode(QStringLiteral("1234"), &error));
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(listener.log, QStringList { "enabled 1" });
    const auto areas = manager.restrictionAreas();
    ASSERT_EQ(areas.size(), 1);
    EXPECT_EQ(areas[0]->name(), "Web");
    // Enabling creates the area but does not restrict it; that takes a separate
    // setPasscodeRequired call.
    EXPECT_FALSE(areas[0]->isPasscodeRequired());
    EXPECT_TRUE(manager.checkPasscode(QStringLiteral("1234")));
    // Restarting deletes this manager.
    manager.removeDelegate(&listener);

    // The first stored record already holds the default area.
    auto &next = restarted();
    // Nothing was changed after enabling, so lock, area and PIN can only come from the save that
    // enabling itself made.
    EXPECT_TRUE(next.areRestrictionsEnabled());
    ASSERT_NE(next.restrictionAreaWithName(QStringLiteral("Web")), nullptr);
    EXPECT_TRUE(next.checkPasscode(QStringLiteral("1234")));
}

// Covers two refusals: an empty PIN while the lock is off, and a second PIN while it is on.
TEST_F(KRRestrictionsManagerTest, RefusedEnablingChangesNothing)
{
    auto &manager = KRRestrictionsManager::sharedRestrictionsManager();
    RestrictionsListener listener;
    manager.addDelegate(&listener);
    platform::ErrorPtr error;
    EXPECT_FALSE(manager.enableRestrictionsWithPasscode(QString(), &error));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->domain(), "NSUnknownDomain");
    EXPECT_EQ(error->code(), 0);
    EXPECT_TRUE(error->userInfo().isEmpty());
    // The refused call must not leave a record, or the next start would find one where there was
    // none.
    EXPECT_TRUE(storedRecord().isEmpty());

    ASSERT_TRUE(manager.enableRestrictionsWithPasscode(QStringLiteral("1111")));
    // Taken while the lock is on with 1111, as the reference for the refused change to 2222.
    const QByteArray record = storedRecord();
    // Cleared so that the next non-null check proves the second refusal set an error of its own.
    error.reset();
    EXPECT_FALSE(manager.enableRestrictionsWithPasscode(QStringLiteral("2222"), &error));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code(), 0);
    EXPECT_TRUE(manager.checkPasscode(QStringLiteral("1111")));
    EXPECT_FALSE(manager.checkPasscode(QStringLiteral("2222")));
    // Equal bytes mean that the refusal did not write anything different. A single listener entry,
    // from the accepted call, confirms it from the other side.
    EXPECT_EQ(storedRecord(), record);
    EXPECT_EQ(listener.log, QStringList { "enabled 1" });
    manager.removeDelegate(&listener);
}

TEST_F(KRRestrictionsManagerTest, PasscodeChecks)
{
    auto &manager = KRRestrictionsManager::sharedRestrictionsManager();
    EXPECT_FALSE(manager.checkPasscode(QStringLiteral("1234"))) << "lock off refuses every PIN";
    ASSERT_TRUE(manager.enableRestrictionsWithPasscode(QStringLiteral("1234")));
    // Near misses around 1234: one digit changed, one too few, one too many, nothing at all and a
    // leading space. The last shows that input is compared as typed, without trimming.
    const struct
    {
        const char *typed;
        bool accepted;
    } cases[] = { { "1234", true }, { "1235", false }, { "123", false }, { "12345", false }, { "", false },
        { " 1234", false } };
    for (const auto &c : cases)
        EXPECT_EQ(manager.checkPasscode(QString::fromLatin1(c.typed)), c.accepted) << c.typed;
    manager.disableRestrictions();
    // The PIN that was right a moment ago is refused once the lock is off.
    EXPECT_FALSE(manager.checkPasscode(QStringLiteral("1234")));
}

TEST_F(KRRestrictionsManagerTest, DisablingForgetsAreasAndTellsOnlyTheSwitch)
{
    auto &manager = KRRestrictionsManager::sharedRestrictionsManager();
    ASSERT_TRUE(manager.enableRestrictionsWithPasscode(QStringLiteral("1234")));
    // Done before the listener is attached, so its log starts with the disabling and holds no area
    // entry from this line.
    manager.restrictionAreaWithName(QStringLiteral("Web"))->setPasscodeRequired(true);
    RestrictionsListener listener;
    manager.addDelegate(&listener);
    manager.disableRestrictions();
    // The areas disappear without an "area" line of their own; listeners learn of it through the
    // switch alone.
    EXPECT_EQ(listener.log, QStringList { "enabled 0" });
    EXPECT_TRUE(manager.restrictionAreas().isEmpty());
    manager.disableRestrictions();
    EXPECT_EQ(listener.log.size(), 1) << "disabling while off does nothing";

    ASSERT_TRUE(manager.enableRestrictionsWithPasscode(QStringLiteral("9999")));
    ASSERT_NE(manager.restrictionAreaWithName(QStringLiteral("Web")), nullptr);
    // The area had the requirement before the lock went off. False here shows that enabling made a
    // new area instead of bringing back the old one.
    EXPECT_FALSE(manager.restrictionAreaWithName(QStringLiteral("Web"))->isPasscodeRequired());

    // An archive written while the lock was off reads as off.
    manager.disableRestrictions();
    manager.removeDelegate(&listener); // restarting deletes this manager
    EXPECT_FALSE(restarted().areRestrictionsEnabled());
}

TEST_F(KRRestrictionsManagerTest, RequirementChangesAreStoredAndToldOnlyWhenReal)
{
    auto &manager = KRRestrictionsManager::sharedRestrictionsManager();
    ASSERT_TRUE(manager.enableRestrictionsWithPasscode(QStringLiteral("1234")));
    RestrictionsListener listener;
    manager.addDelegate(&listener);
    KRRestrictionArea *web = manager.restrictionAreaWithName(QStringLiteral("Web"));
    // Reference for the next call, which sets the value the area already has.
    const QByteArray before = storedRecord();
    web->setPasscodeRequired(false);
    EXPECT_TRUE(listener.log.isEmpty());
    EXPECT_EQ(storedRecord(), before) << "same value, nothing saved";

    web->setPasscodeRequired(true);
    // The single entry shows that the call with an unchanged value was not announced, while the
    // change from false to true was.
    EXPECT_EQ(listener.log, QStringList { "area Web 1" });
    // Acceptance is neither stored nor announced.
    web->setPasscodeAccepted(true);
    EXPECT_EQ(listener.log.size(), 1);
    manager.removeDelegate(&listener);

    auto &next = restarted();
    KRRestrictionArea *storedWeb = next.restrictionAreaWithName(QStringLiteral("Web"));
    ASSERT_NE(storedWeb, nullptr);
    EXPECT_TRUE(storedWeb->isPasscodeRequired());
    // Acceptance was set to true before the restart and comes back false, so a PIN entered in one
    // run does not open the area in the next.
    EXPECT_FALSE(storedWeb->isPasscodeAccepted());
    EXPECT_EQ(storedWeb->humanReadableName(), platform::localizedString(QStringLiteral("cWeb")));
}

TEST_F(KRRestrictionsManagerTest, ReplacedAreasAreNoLongerObserved)
{
    auto &manager = KRRestrictionsManager::sharedRestrictionsManager();
    ASSERT_TRUE(manager.enableRestrictionsWithPasscode(QStringLiteral("1234")));
    // The copied list shares ownership of the old area, which keeps it alive after the manager has
    // let go of it. The test needs that to change it afterwards.
    const auto old = manager.restrictionAreas();
    manager.setRestrictionAreas({ std::make_shared<KRRestrictionArea>(QStringLiteral("Web"), QStringLiteral("Web")) });
    RestrictionsListener listener;
    manager.addDelegate(&listener);
    // Both areas are named "Web", so a manager that still observed the old one would log the same
    // "area Web 1" line. Checking for an empty log before touching the new area tells the two
    // apart.
    old[0]->setPasscodeRequired(true);
    EXPECT_TRUE(listener.log.isEmpty());
    manager.restrictionAreaWithName(QStringLiteral("Web"))->setPasscodeRequired(true);
    EXPECT_EQ(listener.log, QStringList { "area Web 1" });
    manager.removeDelegate(&listener);
}

TEST_F(KRRestrictionsManagerTest, StoredRecordHoldsNoReadablePasscode)
{
    auto &manager = KRRestrictionsManager::sharedRestrictionsManager();
    ASSERT_TRUE(manager.enableRestrictionsWithPasscode(QStringLiteral("8642")));
    const QByteArray record = storedRecord();
    ASSERT_FALSE(record.isEmpty());
    // Looks for the PIN as plain text, Base64, hexadecimal and one more byte form. That last array
    // needs its explicit length of 8, because it contains zero bytes and would otherwise end at
    // the first.
    for (const QByteArray &form : { QByteArray("8642"), QString(QStringLiteral("8642")).toUtf8().toBase64(),
             QByteArray("8642").toHex(), QByteArray("\x38\x00\x36\x00\x34\x00\x32\x00", 8) })
        EXPECT_FALSE(record.contains(form)) << form.toHex().constData();
    // Two locks with the same PIN are salted apart.
    manager.disableRestrictions();
    ASSERT_TRUE(manager.enableRestrictionsWithPasscode(QStringLiteral("8642")));
    // Only the salt differs between the two locks, since PIN and default area are the same. Equal
    // records would mean the salt was reused.
    EXPECT_NE(storedRecord(), record);
}

TEST_F(KRRestrictionsManagerTest, ClearPasscodeOfEarlierVersionIsHashedOnReading)
{
    // Stored before the first access to the shared manager, because the record is read when the
    // instance is created.
    platform::UserDefaults::standard().setObject(
        platform::KeyedArchiver::archivedData(ClearPasscodeRecord()), KRRestrictionsManager::userDefaultsKey);
    auto &manager = KRRestrictionsManager::sharedRestrictionsManager();
    EXPECT_TRUE(manager.areRestrictionsEnabled());
    EXPECT_TRUE(manager.checkPasscode(QStringLiteral("4711")));
    ASSERT_NE(manager.restrictionAreaWithName(QStringLiteral("Web")), nullptr);
    EXPECT_TRUE(manager.restrictionAreaWithName(QStringLiteral("Web"))->isPasscodeRequired());
    const QByteArray rewritten = storedRecord();
    // Reading alone has replaced the record; the test made no change that would cause a save.
    EXPECT_FALSE(rewritten.contains("4711"));

    auto &next = restarted();
    // The second start finds the rewritten record, so it no longer reports a clear PIN, and 4711
    // still opens the lock through the stored hash.
    EXPECT_FALSE(next.hadClearPasscode());
    EXPECT_TRUE(next.checkPasscode(QStringLiteral("4711")));
}

// Unreadable data counts as no lock, but it is not erased by the reading.
TEST_F(KRRestrictionsManagerTest, DamagedRecordStartsUnlockedAndStaysUntilNextSave)
{
    platform::UserDefaults::standard().setObject(QByteArray("not an archive"), KRRestrictionsManager::userDefaultsKey);
    auto &manager = KRRestrictionsManager::sharedRestrictionsManager();
    EXPECT_FALSE(manager.areRestrictionsEnabled());
    // The bytes are still the ones put there, so starting up did not overwrite them. The first
    // accepted change does, as the last check shows.
    EXPECT_EQ(storedRecord(), QByteArray("not an archive"));
    ASSERT_TRUE(manager.enableRestrictionsWithPasscode(QStringLiteral("1234")));
    EXPECT_NE(storedRecord(), QByteArray("not an archive"));
}
