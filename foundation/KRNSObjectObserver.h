#pragma once

#include "platform/KeyValueObserving.h"

#include <functional>

// Stands for one (observer, key path) pair: it is what is registered with the platform's
// observation, and it hands every change to its completion block.
class KRNSObjectObserver : public platform::KeyValueObserver
{
public:
    using Completion = std::function<void(const QString &keyPath, QObject *object, const QVariantMap &change, void *context)>;

    KRNSObjectObserver(QString keyPath, const void *observer, Completion completion)
        : m_keyPath(std::move(keyPath)), m_observer(observer), m_completion(std::move(completion))
    {
    }

    void observeValueForKeyPath(const QString &keyPath, QObject *object, const QVariantMap &change, void *context) override
    {
        // A copy: the block may end this observation, and with it this wrapper.
        if (Completion completion = m_completion)
            completion(keyPath, object, change, context);
    }

    const QString &keyPath() const { return m_keyPath; }
    void setKeyPath(QString keyPath) { m_keyPath = std::move(keyPath); }
    // Only an identity: the caller that asked for the observation; not owned.
    const void *observer() const { return m_observer; }
    void setObserver(const void *observer) { m_observer = observer; }
    const Completion &completion() const { return m_completion; }
    void setCompletion(Completion completion) { m_completion = std::move(completion); }

private:
    QString m_keyPath;
    const void *m_observer;
    Completion m_completion;
};
