#pragma once

#include "KRObjectsListDelegate.h"

#include <any>

// An ordered collection that tells its delegates about every change of its contents. Lists stack:
// a nested list follows another list and derives its contents from it. Main thread only.
template <KRListableObject T>
class KRObjectsList
{
public:
    virtual ~KRObjectsList() = default;

    // A snapshot of the contents in list order.
    virtual QList<T> objects() = 0;
    virtual bool isMonitoring() const = 0;
    // False when already monitoring.
    virtual bool startMonitoring() = 0;
    // False when not monitoring or when a delegate wants it to go on.
    virtual bool stopMonitoring() = 0;
    // Delegates are not owned; one entry per delegate.
    virtual void addDelegate(KRObjectsListDelegate<T> *delegate) = 0;
    virtual void removeDelegate(KRObjectsListDelegate<T> *delegate) = 0;
    // Rebuilds the contents and tells the delegates of a whole change when they changed.
    virtual void refresh() = 0;
    // Recomputes the contents silently; true when they changed.
    virtual bool rebuildList() = 0;

    // For the owner's use; no list reads it.
    const std::any &userInfo() const { return m_userInfo; }
    void setUserInfo(std::any userInfo) { m_userInfo = std::move(userInfo); }

private:
    std::any m_userInfo;
};
