/*
 * Checks a multiplexer that keeps a list of delegates and forwards a member function call to each
 * in the order they were added. The listeners record what reaches them, and some change the list
 * or destroy another listener from inside a callback. That fixes the central rule: a walk must
 * tolerate removals while it runs and must check that a delegate is still a member before calling
 * it. Delegates are passed as plain pointers and the tests own them, so one must be removed before
 * it is destroyed.
 */
#include "foundation/GBDelegateMultiplexer.h"

#include <gtest/gtest.h>

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

namespace {

// The callbacks have empty bodies, so a listener overrides just those it cares about.
struct Listener
{
    virtual ~Listener() = default;
    virtual void didChange(const QString *, const QString *, const QString *) { }
    virtual void didPing() { }
};

struct Recorder : Listener
{
    QStringList calls;
    // Must be set before a ping when removeSelfOnPing is on, as it is used without a null check.
    GBDelegateMultiplexer<Listener> *owner = nullptr;
    bool removeSelfOnPing = false;

    void didChange(const QString *a, const QString *b, const QString *c) override
    {
        // Writes a null argument as "nil", so the recorded text shows which positions were null.
        auto text = [](const QString *s) { return s ? *s : QStringLiteral("nil"); };
        calls << text(a) + "," + text(b) + "," + text(c);
    }
    void didPing() override
    {
        calls << "ping";
        if (removeSelfOnPing)
            owner->removeDelegate(this);
    }
};

// Overrides nothing; placed between two recorders, it shows that the walk carries on past a
// listener that does nothing with the call.
struct Silent : Listener
{
};

} // namespace

TEST(GBDelegateMultiplexer, MembershipIsByIdentityAndNullIsIgnored)
{
    GBDelegateMultiplexer<Listener> mux;
    Recorder a;
    mux.addDelegate(&a);
    mux.addDelegate(&a);
    mux.addDelegate(nullptr);
    mux.removeDelegate(nullptr);
    // The second add of the same object and the null add changed nothing, so one removal below
    // empties the list.
    EXPECT_EQ(mux.delegates().size(), 1);
    mux.removeDelegate(&a);
    EXPECT_TRUE(mux.delegates().isEmpty());
    mux.makeDelegatesPerform(&Listener::didPing); // empty: nothing happens
}

TEST(GBDelegateMultiplexer, FanOutReachesTheSnapshotInOrderAndPassesNullArguments)
{
    GBDelegateMultiplexer<Listener> mux;
    Recorder first, second;
    Silent silent;
    mux.addDelegate(&first);
    mux.addDelegate(&silent);
    mux.addDelegate(&second);
    const QString x = "x", z = "z";
    mux.makeDelegatesPerform(&Listener::didChange, &x, nullptr, &z);
    EXPECT_EQ(first.calls, QStringList { "x,nil,z" });
    EXPECT_EQ(second.calls, QStringList { "x,nil,z" });
}

TEST(GBDelegateMultiplexer, ADelegateRemovingItselfGetsTheCurrentCallOnly)
{
    GBDelegateMultiplexer<Listener> mux;
    Recorder leaving, staying;
    leaving.owner = &mux;
    leaving.removeSelfOnPing = true;
    mux.addDelegate(&leaving);
    mux.addDelegate(&staying);
    const auto snapshot = mux.delegates();
    // The first ping reaches both, and leaving removes itself during it; the second reaches
    // staying alone. Hence one call against two, with staying not skipped when the list shrinks
    // mid-walk.
    mux.makeDelegatesPerform(&Listener::didPing);
    mux.makeDelegatesPerform(&Listener::didPing);
    EXPECT_EQ(leaving.calls.size(), 1);
    EXPECT_EQ(staying.calls.size(), 2);
    EXPECT_EQ(snapshot.size(), 2); // a snapshot is not changed by later removals
}

namespace {

// On a ping, removes and destroys the listener after it, as a screen rebuilt in a callback does.
struct Rebuilder : Listener
{
    GBDelegateMultiplexer<Listener> *owner = nullptr;
    std::unique_ptr<Recorder> next;
    void didPing() override
    {
        // Removal has to come before reset: afterwards next.get() would be null, the removal would
        // be ignored, and the multiplexer would keep a pointer to a destroyed object.
        owner->removeDelegate(next.get());
        next.reset();
    }
};

} // namespace

TEST(GBDelegateMultiplexer, ADelegateRemovedBeforeItsTurnIsNotCalled)
{
    GBDelegateMultiplexer<Listener> mux;
    Rebuilder rebuilder;
    rebuilder.owner = &mux;
    rebuilder.next = std::make_unique<Recorder>();
    Recorder last;
    // The order matters: rebuilder must be called before the listener it destroys, and last stands
    // behind both to show that the walk still reaches the end.
    mux.addDelegate(&rebuilder);
    mux.addDelegate(rebuilder.next.get());
    mux.addDelegate(&last);
    mux.makeDelegatesPerform(&Listener::didPing); // the removed one is gone: calling it would crash
    EXPECT_EQ(last.calls, QStringList { "ping" });

    // Callers that weigh answers walk the same way and may stop early.
    QList<Listener *> seen;
    mux.forEachDelegate([&](Listener *delegate) {
        seen << delegate;
        // False ends the walk after the first delegate, so last is not seen although it is still a
        // member.
        return false;
    });
    EXPECT_EQ(seen, QList<Listener *> { &rebuilder });
}
