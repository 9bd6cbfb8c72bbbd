#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

// Posted (with the application object as its object, no user info) after the user reset all
// application data from the settings.
inline const QString kKRApplicationDidResetSettingsNotification
    = QStringLiteral("kKRApplicationDidResetSettingsNotification");

// An object that forgets its user data when the user resets all application data.
class KRResetAppDataConsumer
{
public:
    virtual ~KRResetAppDataConsumer() = default;
    virtual void resetData() = 0;
};

// The registry of everything that holds user data. Classes register their static reset operation
// from their registration hooks; objects register while they live and unregister before they are
// destroyed. Nothing is owned. A reset tells every object, then every class.
class KRResetAppDataHandler
{
public:
    // A class's static operation that forgets the class's stored data.
    using ResetDataFunction = void (*)();

    // A class is known by its name: registering it again keeps one entry. An empty name or a null
    // operation is ignored.
    static void registerResetConsumerClass(const QString &className, ResetDataFunction resetData);
    // Null is ignored; an object registered twice is told once.
    static void registerResetConsumer(KRResetAppDataConsumer *consumer);
    static void unregisterResetConsumer(KRResetAppDataConsumer *consumer);

    // Sends resetData to every registered object, then to every registered class. Registrations
    // stay as they are.
    static void resetAppData();

    // Snapshots of the registered objects and of the names of the registered classes.
    static QList<KRResetAppDataConsumer *> resetConsumersList();
    static QStringList resetConsumersClassList();
};
