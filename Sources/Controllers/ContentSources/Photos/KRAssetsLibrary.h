#pragma once

#include "KRAssetsGroup.h"
#include "KRAssetsLibraryUpdate.h"

#include "platform/NotificationCenter.h"

#include <QtCore/QObject>

class KRAssetsLibrary;

// What the library tells its listeners; every method is optional.
class KRAssetsLibraryDelegate
{
public:
    virtual ~KRAssetsLibraryDelegate() = default;
    virtual void assetsLibraryRequiresEnumeration(KRAssetsLibrary *) { }
    virtual void assetsLibraryDidStartEnumeration(KRAssetsLibrary *) { }
    virtual void assetsLibraryDidUpdate(KRAssetsLibrary *, const KRAssetsLibraryUpdate &) { }
    virtual void assetsLibraryDidFailWithError(KRAssetsLibrary *, const platform::ErrorPtr &) { }
    virtual void assetsLibraryDidFinishEnumeration(KRAssetsLibrary *) { }
};

// The albums of the photo store in display order, read again when the store changes, with a
// change record for the listeners. Albums that stay keep their object across enumerations. Not
// shared: each photos source owns one. Main thread.
class KRAssetsLibrary : public QObject
{
    Q_OBJECT

public:
    // Posted after each completed enumeration, with the library as sender.
    static inline const QString DidChangeNotification = QStringLiteral("KRAssetsLibraryDidChangeNotification");
    // The album types listed.
    static constexpr unsigned GroupTypes = 0x33;

    // A null store is made on first use (PhotoLibrary::create()).
    explicit KRAssetsLibrary(std::shared_ptr<platform::PhotoLibrary> assetsLibrary = nullptr);
    ~KRAssetsLibrary() override;

    platform::PhotoLibrary *assetsLibrary();

    void addDelegate(KRAssetsLibraryDelegate *delegate) { m_delegatesHolder.addDelegate(delegate); }
    void removeDelegate(KRAssetsLibraryDelegate *delegate) { m_delegatesHolder.removeDelegate(delegate); }

    // Ignored while an enumeration runs.
    void enumerate();
    // Enumerates now and again at every change.
    void enumerateAutomatically();
    void stopEnumerateAutomatically() { m_enumeratesAutomatically = false; }

    QList<KRAssetsGroupPtr> groups() const { return m_mutableGroups; }
    // The photos of every album but the library-type one.
    qint64 numberOfAssets() const;
    // 2 authorized, 1 denied or restricted, 0 not yet asked; read from the store each time.
    int authorizationStatus();

    bool isEnumerationRequired() const { return m_enumerationRequired; }
    void setEnumerationRequired(bool required);
    bool enumeratesAutomatically() const { return m_enumeratesAutomatically; }
    bool isEnumerating() const { return m_enumerating; }

    // The display order: saved photos, photo stream, library (or the first other album the store
    // reported in its place), then the rest by name.
    static QList<KRAssetsGroupPtr> reorderGroups(const QList<KRAssetsGroupPtr> &groups);

    // The store changed (any thread): handled on the main thread.
    void assetsLibraryDidChange(const platform::Notification &notification);

private:
    struct Enumeration;

    void requireEnumeration();
    void groupFound(const platform::PhotoGroupPtr &group);
    void enumerationDidFinish();
    void enumerationDidFail(const platform::ErrorPtr &error);
    void catchUpWithChanges();

    std::shared_ptr<platform::PhotoLibrary> m_assetsLibrary;
    QList<KRAssetsGroupPtr> m_mutableGroups;
    GBDelegateMultiplexer<KRAssetsLibraryDelegate> m_delegatesHolder;
    bool m_enumerationRequired = true;
    bool m_enumeratesAutomatically = false;
    bool m_enumerating = false;
    // A change came while enumerating: read once more afterwards.
    bool m_changedWhileEnumerating = false;
    std::unique_ptr<Enumeration> m_enumeration;
    // Lets a late answer of the store find out that the library is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
