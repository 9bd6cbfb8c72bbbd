#pragma once

#include "KRObjectsListBase.h"

#include <memory>

// A list that takes another list as its source, follows its notifications and derives its own
// contents from it. The source is held for the nested list's whole life.
template <KRListableObject T>
class KRNestedObjectsList : public KRObjectsListBase<T>, public KRObjectsListDelegate<T>
{
public:
    using Source = std::shared_ptr<KRObjectsList<T>>;

    // No list without a source.
    static std::shared_ptr<KRNestedObjectsList> create(Source source)
    {
        return source ? std::make_shared<KRNestedObjectsList>(std::move(source)) : nullptr;
    }

    explicit KRNestedObjectsList(Source source) : m_objectsList(std::move(source)) {}
    // Leaves the source's delegates; does not stop monitoring.
    ~KRNestedObjectsList() override
    {
        if (m_objectsList)
            m_objectsList->removeDelegate(this);
    }

    const Source &objectsList() const { return m_objectsList; }

    // The source rebuilds first (its answer does not matter), then this list.
    bool rebuildList() override
    {
        if (m_objectsList)
            m_objectsList->rebuildList();
        return rebuildThisList();
    }

    // Derives this list's contents from the source's; true when they changed.
    virtual bool rebuildThisList() { return true; }

    bool startMonitoring() override
    {
        if (!KRObjectsListBase<T>::startMonitoring())
            return false;
        if (m_objectsList) {
            m_objectsList->addDelegate(this);
            m_objectsList->startMonitoring();
        }
        return true;
    }

    // A source shared by several nested lists keeps monitoring while any of them does.
    bool stopMonitoring() override
    {
        if (!KRObjectsListBase<T>::stopMonitoring())
            return false;
        if (m_objectsList) {
            m_objectsList->removeDelegate(this);
            m_objectsList->stopMonitoring();
        }
        return true;
    }

    std::optional<bool> objectsListShouldStopMonitoring(KRObjectsList<T> *list) override
    {
        (void)list;
        return !this->isMonitoring();
    }

    void objectsListDidChange(KRObjectsList<T> *list) override
    {
        (void)list;
        if (rebuildThisList())
            this->notifyDelegateDidChange();
    }

protected:
    // Replaces the contents with the candidate unless it holds the very same objects in the same
    // order; true when they changed.
    bool replaceObjects(QList<T> candidate)
    {
        QList<T> &objects = this->mutableObjects();
        if (candidate == objects)
            return false;
        objects = std::move(candidate);
        return true;
    }

private:
    Source m_objectsList;
};
