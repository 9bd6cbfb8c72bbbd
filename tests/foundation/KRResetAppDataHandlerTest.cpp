/*
 * Checks a process-wide registry that calls registered objects, then registered class functions,
 * when application data is reset. Consumers and the two stores write to one shared log, so its
 * contents show who was called and in what order. Registrations outlast a reset, and class
 * registrations also outlast the case that made them, so each case clears the log before the reset
 * it examines.
 */
#include "foundation/KRResetAppDataHandler.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>

namespace {

QStringList resetLog;

struct Consumer : KRResetAppDataConsumer
{
    explicit Consumer(QString name)
        : name(std::move(name))
    { }
    // The registry keeps plain pointers, so an object has to leave it before it dies. Doing so is
    // harmless for one that never registered or has already left.
    ~Consumer() override { KRResetAppDataHandler::unregisterResetConsumer(this); }
    void resetData() override
    {
        resetLog.append(name);
        if (other) // leaves, and takes another consumer with it
            KRResetAppDataHandler::unregisterResetConsumer(other);
    }
    QString name;
    // Borrowed pointer to a consumer that is unregistered during this one's reset; null means
    // there is none.
    KRResetAppDataConsumer *other = nullptr;
};

struct PrinterSettingsStore
{
    static void resetData() { resetLog.append("class PrinterSettingsStore"); }
};
struct FavouritesStore
{
    static void resetData() { resetLog.append("class FavouritesStore"); }
};

} // namespace

TEST(KRResetAppDataHandlerTest, ObjectsAreToldBeforeClassesAndOnceEach)
{
    resetLog.clear();
    KRResetAppDataHandler::resetAppData(); // nothing registered yet from this test: no effect on it
    resetLog.clear();

    KRResetAppDataHandler::registerResetConsumerClass("PrinterSettingsStore", &PrinterSettingsStore::resetData);
    KRResetAppDataHandler::registerResetConsumerClass("PrinterSettingsStore", &PrinterSettingsStore::resetData);
    KRResetAppDataHandler::registerResetConsumerClass("FavouritesStore", &FavouritesStore::resetData);
    // An empty name or a null function is not registered. Had this one been accepted, the log
    // below would show FavouritesStore twice.
    KRResetAppDataHandler::registerResetConsumerClass({}, &FavouritesStore::resetData);
    KRResetAppDataHandler::registerResetConsumerClass("Nothing", nullptr);
    KRResetAppDataHandler::registerResetConsumer(nullptr);
    KRResetAppDataHandler::unregisterResetConsumer(nullptr);
    {
        Consumer preview("preview");
        KRResetAppDataHandler::registerResetConsumer(&preview);
        KRResetAppDataHandler::registerResetConsumer(&preview);
        Consumer never("never registered");
        KRResetAppDataHandler::unregisterResetConsumer(&never);

        EXPECT_EQ(KRResetAppDataHandler::resetConsumersList(), QList<KRResetAppDataConsumer *> { &preview });
        EXPECT_TRUE(KRResetAppDataHandler::resetConsumersClassList().contains("PrinterSettingsStore"));
        EXPECT_FALSE(KRResetAppDataHandler::resetConsumersClassList().contains("Nothing"));

        KRResetAppDataHandler::resetAppData();
        // Double registration still gives one call each. FavouritesStore precedes
        // PrinterSettingsStore although it was registered second, so the classes do not run in
        // registration order.
        EXPECT_EQ(resetLog, (QStringList { "preview", "class FavouritesStore", "class PrinterSettingsStore" }));

        // Registrations survive a reset.
        resetLog.clear();
        KRResetAppDataHandler::resetAppData();
        EXPECT_EQ(resetLog.size(), 3);
    }
    // The destroyed object left; the classes stay.
    resetLog.clear();
    KRResetAppDataHandler::resetAppData();
    EXPECT_EQ(resetLog, (QStringList { "class FavouritesStore", "class PrinterSettingsStore" }));
}

// The first consumer unregisters the second from within its own reset. The registry must therefore
// notice departures while it is still going through its consumers.
TEST(KRResetAppDataHandlerTest, AConsumerThatLeavesDuringTheResetIsNotCalled)
{
    Consumer first("first"), second("second");
    KRResetAppDataHandler::registerResetConsumer(&first);
    KRResetAppDataHandler::registerResetConsumer(&second);
    first.other = &second;
    resetLog.clear();
    KRResetAppDataHandler::resetAppData();
    // Looks for single entries instead of comparing the whole log, because classes registered by
    // another case in the same process would appear in it too.
    EXPECT_TRUE(resetLog.contains("first"));
    EXPECT_FALSE(resetLog.contains("second"));
}
