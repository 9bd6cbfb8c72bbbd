#pragma once

#include "KRRestrictionArea.h"

#include "foundation/GBDelegateMultiplexer.h"
#include "platform/Error.h"

#include <QtCore/QList>
#include <QtCore/QObject>

#include <memory>

class KRRestrictionsManager;

class KRRestrictionsManagerDelegate
{
public:
    virtual ~KRRestrictionsManagerDelegate() = default;
    virtual void restrictionsManagerDidEnableRestrictions(KRRestrictionsManager *, bool) { }
    virtual void restrictionsManagerDidChangeRestrictionsForArea(KRRestrictionsManager *, KRRestrictionArea *) { }
};

// The parental lock: the user's PIN over the areas that require it. The lock is on exactly while
// a passcode is set. The record under "RestrictionsManagerData" keeps only a salted PBKDF2 hash of
// the PIN; a record written with the PIN in the clear is read once and stored again hashed.
// Main thread only.
class KRRestrictionsManager : public QObject, public platform::Coding
{
    Q_OBJECT
    Q_PROPERTY(bool restrictionsEnabled READ areRestrictionsEnabled NOTIFY restrictionsEnabledChanged)

public:
    static const QString userDefaultsKey;
    static const QString errorDomain;
    // Iterations of new hashes; records keep their own count.
    static constexpr int passcodeHashIterations = 100000;

    static KRRestrictionsManager &sharedRestrictionsManager();
    // The shared manager for holders that keep it, so that a reset cannot pull it away from them.
    static std::shared_ptr<KRRestrictionsManager> sharedRestrictionsManagerPointer();
    // Forgets the stored record and the shared manager; the next one starts off.
    static void resetSharedRestrictionsManager();

    KRRestrictionsManager();
    ~KRRestrictionsManager() override;

    bool areRestrictionsEnabled() const { return !m_passcodeRecord.isEmpty(); }

    // Fails (NSUnknownDomain, 0) while the lock is on or for an empty passcode, changing nothing.
    bool enableRestrictionsWithPasscode(const QString &passcode, platform::ErrorPtr *error = nullptr);
    void disableRestrictions();
    // False while the lock is off.
    bool checkPasscode(const QString &passcode) const;

    // Made with "Web" (not required) the first time it is asked for while the lock is on; empty
    // while the lock is off.
    QList<std::shared_ptr<KRRestrictionArea>> restrictionAreas();
    void setRestrictionAreas(const QList<std::shared_ptr<KRRestrictionArea>> &areas);
    KRRestrictionArea *restrictionAreaWithName(const QString &name);

    void addDelegate(KRRestrictionsManagerDelegate *delegate) { m_delegates.addDelegate(delegate); }
    void removeDelegate(KRRestrictionsManagerDelegate *delegate) { m_delegates.removeDelegate(delegate); }

    void save();
    void saveAndNotify();

    QString archiveClassName() const override { return QStringLiteral("KRRestrictionsManager"); }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override;
    // Null when the stored passcode is neither a hash record nor a plain PIN.
    static std::shared_ptr<KRRestrictionsManager> decode(platform::KeyedUnarchiver &coder);

    // Whether the stored record held the PIN in the clear (it is hashed on reading).
    bool hadClearPasscode() const { return m_hadClearPasscode; }

signals:
    void restrictionsEnabledChanged(bool enabled);

private:
    void setPasscodeRecord(const QString &record);
    void observeAreas(bool observe);
    void areaRequirementChanged(KRRestrictionArea *area);

    QString m_passcodeRecord;
    QList<std::shared_ptr<KRRestrictionArea>> m_restrictionAreas;
    bool m_areasSet = false;
    bool m_hadClearPasscode = false;
    GBDelegateMultiplexer<KRRestrictionsManagerDelegate> m_delegates;
};
