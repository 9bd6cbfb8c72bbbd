#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

namespace platform {

// Observation of an object's properties: a key path is the name of a Qt property that has a NOTIFY
// signal. The observer is told on the thread that emits the signal, after the change.
class KeyValueObserver
{
public:
    virtual ~KeyValueObserver() = default;
    virtual void observeValueForKeyPath(const QString &keyPath, QObject *object, const QVariantMap &change, void *context) = 0;
};

namespace KeyValueObserving {

enum Option : unsigned {
    OptionNew = 0x01,
    OptionOld = 0x02,
    // Tells the observer of the current value at once, when it registers.
    OptionInitial = 0x04,
};

// Keys of the change dictionary.
inline const QString ChangeKindKey = QStringLiteral("kind");
inline const QString ChangeNewKey = QStringLiteral("new");
inline const QString ChangeOldKey = QStringLiteral("old");
// The one kind of change reported: a value was set.
constexpr int ChangeSetting = 1;

// Each call is one registration; registering twice tells the observer twice. A property that does
// not exist or has no NOTIFY signal cannot be observed: false. Registrations end with the object.
bool addObserver(QObject *object, KeyValueObserver *observer, const QString &keyPath, unsigned options, void *context);
// Removes one registration of the observer (by identity) for the key path; nothing when none.
void removeObserver(QObject *object, const void *observer, const QString &keyPath);
// The number of registrations of the observer for the key path.
int observationCount(QObject *object, const void *observer, const QString &keyPath);

} // namespace KeyValueObserving
} // namespace platform
