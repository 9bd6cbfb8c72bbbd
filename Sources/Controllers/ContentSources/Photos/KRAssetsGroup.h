#pragma once

#include "KRAsset.h"

#include "foundation/GBDelegateMultiplexer.h"
#include "foundation/KROrderedDictionary.h"
#include "platform/Error.h"
#include "platform/Scheduler.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>

#include <memory>
#include <optional>

class KRAssetsGroup;
using KRAssetsGroupPtr = std::shared_ptr<KRAssetsGroup>;

// What an album tells its listeners; every method is optional.
class KRAssetsGroupDelegate
{
public:
    virtual ~KRAssetsGroupDelegate() = default;
    virtual void assetsGroupDidStartEnumeration(KRAssetsGroup *) { }
    virtual void assetsGroupDidUpdate(KRAssetsGroup *) { }
    virtual void assetsGroupDidFailWithError(KRAssetsGroup *, const platform::ErrorPtr &) { }
    virtual void assetsGroupDidFinishEnumeration(KRAssetsGroup *) { }
    virtual void assetsGroupDidBecomeInvalid(KRAssetsGroup *) { }
    virtual void assetsGroupDidBecomeValid(KRAssetsGroup *) { }
    virtual void assetsGroupRequiresEnumeration(KRAssetsGroup *) { }
};

// One album and its photos, newest first, re-read on demand. Known by the store's persistent ID.
// Main thread.
class KRAssetsGroup : public QObject
{
    Q_OBJECT
    Q_PROPERTY(unsigned assetsOrdering READ assetsOrdering WRITE setAssetsOrdering NOTIFY assetsOrderingChanged)

public:
    // Orders of assetsOrdering: by creation date, newest first; any other value keeps the store's.
    enum { OrderingByCreationDate = 1 };
    // Photos taken in one turn of the event loop at most, and the turn's time: a larger album is
    // read over several turns, so that the interface keeps drawing while it opens (a photo whose
    // date the store has not read ahead is read from its file); listeners hear of it once, at the end.
    static constexpr qsizetype PhotosPerTurn = 256;
    static constexpr int MillisecondsPerTurn = 8;

    explicit KRAssetsGroup(const platform::PhotoGroupPtr &group);
    ~KRAssetsGroup() override;

    platform::PhotoGroupPtr assetsGroup() const { return m_assetsGroup; }
    const QString &persistentID() const { return m_persistentID; }
    bool isEqual(const KRAssetsGroup *other) const { return other && other->m_persistentID == m_persistentID; }

    // Nothing until the first enumeration completes.
    std::optional<QList<KRAssetPtr>> assets() const { return m_assets; }
    const KROrderedDictionary<QString, KRAssetPtr> *assetsMap() const { return m_assetsMap ? &*m_assetsMap : nullptr; }

    void addDelegate(KRAssetsGroupDelegate *delegate) { m_delegatesHolder.addDelegate(delegate); }
    void removeDelegate(KRAssetsGroupDelegate *delegate) { m_delegatesHolder.removeDelegate(delegate); }

    bool isEnumerationRequired() const { return m_enumerationRequired; }
    bool isEnumerating() const { return m_enumerating; }
    bool enumeratesAutomatically() const { return m_enumeratesAutomatically; }
    bool isValid() const { return m_valid; }
    void setValid(bool valid);

    unsigned assetsOrdering() const { return m_assetsOrdering; }
    void setAssetsOrdering(unsigned ordering);

    // Read from the store's album on each call.
    QString name() const;
    unsigned type() const;
    qint64 numberOfAssets() const;
    QImage thumbnail() const;

    bool canBeUpdatedWithALAssetsGroup(const platform::PhotoGroupPtr &group) const;
    bool updateWithALAssetsGroup(const platform::PhotoGroupPtr &group);

    void enumerate();
    void enumerateAutomatically();
    void stopEnumerateAutomatically() { m_enumeratesAutomatically = false; }
    void invalidate();

    // Localized, case-insensitive comparison of the names: negative, 0 or positive.
    int nameLocalizedCaseInsensitiveCompare(const KRAssetsGroup &other) const;

    static inline const QString UnknownErrorDomain = QStringLiteral("NSUnknownDomain");

signals:
    void assetsOrderingChanged();

private:
    struct Enumeration;
    void continueEnumeration();
    void finishEnumeration();
    void stopRunningEnumeration();
    // Dates already read for the sort are taken from `dates`; the others are read now.
    void reorderAssetsIfNeeded(const QHash<const KRAsset *, QDateTime> &dates = {});

    platform::PhotoGroupPtr m_assetsGroup;
    const QString m_persistentID;
    std::optional<QList<KRAssetPtr>> m_assets;
    std::optional<KROrderedDictionary<QString, KRAssetPtr>> m_assetsMap;
    GBDelegateMultiplexer<KRAssetsGroupDelegate> m_delegatesHolder;
    bool m_enumerationRequired = true;
    bool m_enumerating = false;
    bool m_enumeratesAutomatically = false;
    bool m_valid = true;
    unsigned m_assetsOrdering = OrderingByCreationDate;
    // The enumeration under way over several turns, and its next turn.
    std::unique_ptr<Enumeration> m_running;
    // Counts the reads started, so that one can tell it was followed by another.
    quint64 m_runsStarted = 0;
    platform::Scheduler::TimerId m_nextTurn = 0;
    // The album changed while it was being read: read it again once done.
    bool m_changedWhileEnumerating = false;
};
