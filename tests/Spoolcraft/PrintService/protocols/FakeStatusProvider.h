/*
 * Imitates an asynchronous status provider whose answer comes from the main run loop. The value,
 * error and delegate are read at delivery, so a test may still change them after asking.
 */
#pragma once

#include "GBStatusProvider.h"

#include "platform/RunLoop.h"

#include <memory>

// Answers one status key with a set value or error, on the next run-loop turn.
struct FakeStatusProvider : GBStatusProvider
{
    QVariant value;
    platform::ErrorPtr error;
    int asked = 0;
    GBStatusProviderDelegate *target = nullptr;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    void setDelegateQueue(platform::RunLoop *) override { }
    void obtainStatusValueForKey(const QString &key) override
    {
        ++asked;
        // The token dies with the provider, so a queued answer finds it expired and returns before
        // using the dangling this pointer.
        std::weak_ptr<bool> weak = alive;
        platform::RunLoop::main()->perform([this, weak, key] {
            if (!weak.expired() && target)
                target->statusProvider(this, value, key, error);
        });
    }
    void cancelObtainingValues() override { }
    GBStatusProviderDelegate *delegate() const override { return target; }
    void setDelegate(GBStatusProviderDelegate *delegate) override { target = delegate; }
};
