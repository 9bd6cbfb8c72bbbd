/*
 * Lets an observer follow a Qt property by name, with one forwarding object per registration that
 * turns the property's notify signal into an observer call. Adding checks the property, connects a
 * forwarder and stores it in a process-wide table keyed by the observed object and guarded by one
 * mutex. A signal then reads the property and calls the observer without going through the table.
 * A registration ends when it is removed or when the observed object is destroyed.
 */
#include "KeyValueObserving.h"

#include <QtCore/QMetaProperty>
#include <QtCore/QPointer>

#include <map>
#include <memory>
#include <mutex>

namespace platform::KeyValueObserving {
namespace {

// One registration: forwards the property's NOTIFY signal to the observer.
class Forwarder : public QObject
{
    Q_OBJECT
public:
    Forwarder(QObject *object, KeyValueObserver *observer, QString keyPath, QMetaProperty property, unsigned options, void *context)
        : m_object(object), m_observer(observer), m_keyPath(std::move(keyPath)), m_property(property), m_options(options),
          m_context(context)
    {
        // Read at registration so that the first change has an old value: a property at 1, then
        // set to 2 and 3, is told as 1 to 2, then 2 to 3.
        if (m_options & OptionOld)
            m_last = m_property.read(object);
    }

    KeyValueObserver *observer() const { return m_observer; }
    const QString &keyPath() const { return m_keyPath; }

    void tellInitial()
    {
        QVariantMap change{{ChangeKindKey, ChangeSetting}};
        if (m_options & OptionNew)
            change.insert(ChangeNewKey, m_property.read(m_object));
        m_observer->observeValueForKeyPath(m_keyPath, m_object, change, m_context);
    }

public Q_SLOTS:
    void changed()
    {
        QVariantMap change{{ChangeKindKey, ChangeSetting}};
        const QVariant value = m_property.read(m_object);
        if (m_options & OptionNew)
            change.insert(ChangeNewKey, value);
        if (m_options & OptionOld) {
            change.insert(ChangeOldKey, m_last);
            // Stored before the observer is called, so a change the observer itself makes is told
            // with the right old value.
            m_last = value;
        }
        // Copies: the observer may end this registration from inside the call.
        const QString keyPath = m_keyPath;
        m_observer->observeValueForKeyPath(keyPath, m_object, change, m_context);
    }

private:
    QObject *m_object;
    KeyValueObserver *m_observer;
    QString m_keyPath;
    QMetaProperty m_property;
    unsigned m_options;
    void *m_context;
    QVariant m_last;
};

struct ObserverRegistry
{
    std::recursive_mutex mutex;
    std::map<QObject *, std::vector<std::unique_ptr<Forwarder>>> forwarders;
};

ObserverRegistry &observerRegistry()
{
    static ObserverRegistry instance;
    return instance;
}

} // namespace

bool addObserver(QObject *object, KeyValueObserver *observer, const QString &keyPath, unsigned options, void *context)
{
    if (!object || !observer || keyPath.isEmpty())
        return false;
    const QMetaObject *meta = object->metaObject();
    const int index = meta->indexOfProperty(keyPath.toUtf8().constData());
    if (index < 0)
        return false;
    const QMetaProperty property = meta->property(index);
    if (!property.hasNotifySignal())
        return false;

    auto forwarder = std::make_unique<Forwarder>(object, observer, keyPath, property, options, context);
    const int slot = forwarder->metaObject()->indexOfSlot("changed()");
    // Told on the emitting thread, like the platform's own observation.
    QObject::connect(object, property.notifySignal(), forwarder.get(), forwarder->metaObject()->method(slot), Qt::DirectConnection);
    Forwarder *added = forwarder.get();
    {
        ObserverRegistry &r = observerRegistry();
        std::lock_guard lock(r.mutex);
        auto [entry, created] = r.forwarders.try_emplace(object);
        auto &list = entry->second;
        // An entry stays in the map after its last forwarder is removed, so the hook on destroyed
        // is connected once per object, not again with a later registration.
        if (created) {
            QObject::connect(object, &QObject::destroyed, object, [object] {
                ObserverRegistry &r = observerRegistry();
                std::lock_guard lock(r.mutex);
                // The pointer serves only as a key here; a later object at the same address starts
                // without old registrations.
                r.forwarders.erase(object);
            }, Qt::DirectConnection);
        }
        list.push_back(std::move(forwarder));
    }
    // Told outside the lock, so other threads can use the registry while the observer runs.
    if (options & OptionInitial)
        added->tellInitial();
    return true;
}

void removeObserver(QObject *object, const void *observer, const QString &keyPath)
{
    // Declared before the lock and so destroyed after it: the forwarder is deleted, and its
    // connection cut, once this call has let go of the mutex.
    std::unique_ptr<Forwarder> removed;
    ObserverRegistry &r = observerRegistry();
    std::lock_guard lock(r.mutex);
    auto found = r.forwarders.find(object);
    if (found == r.forwarders.end())
        return;
    auto &list = found->second;
    for (auto it = list.begin(); it != list.end(); ++it) {
        // Matches the address of the KeyValueObserver part, so that is the address to pass. Only
        // the earliest match goes: two equal registrations need two removals.
        if (static_cast<const void *>((*it)->observer()) == observer && (*it)->keyPath() == keyPath) {
            removed = std::move(*it);
            list.erase(it);
            return;
        }
    }
}

int observationCount(QObject *object, const void *observer, const QString &keyPath)
{
    ObserverRegistry &r = observerRegistry();
    std::lock_guard lock(r.mutex);
    auto found = r.forwarders.find(object);
    if (found == r.forwarders.end())
        return 0;
    int count = 0;
    for (const auto &forwarder : found->second) {
        if (static_cast<const void *>(forwarder->observer()) == observer && forwarder->keyPath() == keyPath)
            ++count;
    }
    return count;
}

} // namespace platform::KeyValueObserving

#include "KeyValueObserving.moc"
