/*
 * Exercises block-based key-value observing on a small QObject. A setter emits its property's
 * notify signal, and that leads to the block registered for the key path. Between the two stands a
 * wrapper, found again by observed object, observer and key path, and the tests follow its life
 * from adding through removal to the end of the observed object. Observers are often plain ints,
 * because their address alone serves as identity.
 */
#include "foundation/NSObjectAdditions.h"

#include <gtest/gtest.h>

#include <QtCore/QObject>
#include <QtCore/QStringList>

namespace {

class Widget : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int frame READ frame WRITE setFrame NOTIFY frameChanged)
    Q_PROPERTY(int bounds READ bounds WRITE setBounds NOTIFY boundsChanged)
    Q_PROPERTY(int plain READ plain CONSTANT)
public:
    int frame() const { return m_frame; }
    // The signal goes out even if the value is unchanged. It carries no argument while
    // boundsChanged does, so both signal shapes are covered.
    void setFrame(int frame)
    {
        m_frame = frame;
        Q_EMIT frameChanged();
    }
    int bounds() const { return m_bounds; }
    void setBounds(int bounds)
    {
        m_bounds = bounds;
        Q_EMIT boundsChanged(bounds);
    }
    // The property has no notify signal, which is why an observation of it is refused further
    // down.
    int plain() const { return 0; }

Q_SIGNALS:
    void frameChanged();
    void boundsChanged(int bounds);

private:
    int m_frame = 0;
    int m_bounds = 0;
};

// An observer that registered itself with the platform directly.
struct DirectObserver : platform::KeyValueObserver
{
    void observeValueForKeyPath(const QString &, QObject *, const QVariantMap &, void *) override { ++calls; }
    int calls = 0;
};

} // namespace

using namespace NSObjectAdditions;
namespace KVO = platform::KeyValueObserving;

TEST(NSObjectAdditions, OneTextObservesSeveralKeyPathsEachWithItsOwnWrapper)
{
    Widget widget;
    int observer = 0;
    QStringList seen;
    int context = 7;
    // The colon separates two key paths, so one call registers "frame" and "bounds" with the same
    // block and context.
    addObserver(&widget, &observer, "frame:bounds", KVO::OptionNew | KVO::OptionOld, &context,
        [&](const QString &keyPath, QObject *object, const QVariantMap &change, void *ctx) {
            EXPECT_EQ(object, &widget);
            EXPECT_EQ(ctx, &context);
            // setBounds(4) on a fresh widget gives "bounds 0->4"; the old value is the member's
            // initial 0.
            seen << QStringLiteral("%1 %2->%3").arg(keyPath, change.value(KVO::ChangeOldKey).toString(),
                        change.value(KVO::ChangeNewKey).toString());
        });
    ASSERT_TRUE(KRObserverForObserver(&widget, &observer, "frame"));
    ASSERT_TRUE(KRObserverForObserver(&widget, &observer, "bounds"));
    EXPECT_NE(KRObserverForObserver(&widget, &observer, "frame"), KRObserverForObserver(&widget, &observer, "bounds"));

    widget.setBounds(4);
    EXPECT_EQ(seen, QStringList({"bounds 0->4"}));

    // Removing one path leaves the other working; the dictionary stays once emptied.
    removeCompletionObserver(&widget, &observer, "bounds");
    // Must leave no trace in seen, since the "bounds" wrapper is already gone.
    widget.setBounds(5);
    widget.setFrame(2);
    EXPECT_EQ(seen, QStringList({"bounds 0->4", "frame 0->2"}));
    removeCompletionObserver(&widget, &observer, "frame");
    widget.setFrame(3);
    EXPECT_EQ(seen.size(), 2);
    ASSERT_NE(observers(&widget), nullptr);
    EXPECT_TRUE(observers(&widget)->isEmpty());
}

TEST(NSObjectAdditions, TwoObserversOfOnePathBothRunAndASecondAddIsNotDoubled)
{
    Widget widget;
    int first = 0, second = 0;
    int firstCalls = 0, secondCalls = 0;
    addObserver(&widget, &first, "frame", KVO::OptionNew, nullptr, [&](auto &&...) { ++firstCalls; });
    addObserver(&widget, &second, "frame", KVO::OptionNew, nullptr, [&](auto &&...) { ++secondCalls; });
    // Same observer and path as the first add. Its block adds 100, so a replaced block would show
    // 100 and a doubled one 101 instead of 1.
    addObserver(&widget, &first, "frame", KVO::OptionNew, nullptr, [&](auto &&...) { firstCalls += 100; });
    EXPECT_EQ(observers(&widget)->value("frame").size(), 2);
    widget.setFrame(1);
    EXPECT_EQ(firstCalls, 1); // the first block, once
    EXPECT_EQ(secondCalls, 1);

    removeCompletionObserver(&widget, &first, "frame");
    // The platform knows the wrapper, not &second, as the registered observer, so the count is
    // asked for the wrapper.
    EXPECT_EQ(KVO::observationCount(&widget, KRObserverForObserver(&widget, &second, "frame").get(), "frame"), 1);
    widget.setFrame(2);
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 2);
    removeCompletionObserver(&widget, &second, "frame");
}

TEST(NSObjectAdditions, RemovingAnObserverRegisteredDirectlyFallsBackToThePlatform)
{
    Widget widget;
    DirectObserver direct;
    ASSERT_TRUE(KVO::addObserver(&widget, &direct, "frame", KVO::OptionNew | KVO::OptionInitial, nullptr));
    EXPECT_EQ(direct.calls, 1); // the initial value
    // Registration reports false both for a property without a notify signal and for a name that
    // is no property.
    EXPECT_FALSE(KVO::addObserver(&widget, &direct, "plain", KVO::OptionNew, nullptr));
    EXPECT_FALSE(KVO::addObserver(&widget, &direct, "missing", KVO::OptionNew, nullptr));
    removeCompletionObserver(&widget, &direct, "frame");
    widget.setFrame(9);
    EXPECT_EQ(direct.calls, 1);
}

TEST(NSObjectAdditions, WrappersGoWithTheObservedObjectAndMayEndThemselves)
{
    int observer = 0;
    int calls = 0;
    // Lives on the heap so that the test can choose the moment of destruction.
    auto *widget = new Widget;
    addObserver(widget, &observer, "frame", KVO::OptionNew, nullptr, [&](const QString &keyPath, QObject *object, auto &&...) {
        ++calls;
        // Removes the registration from inside its own call, so the second setFrame finds no block
        // and calls stays at 1.
        removeCompletionObserver(object, &observer, keyPath);
    });
    // A weak pointer does not prolong the wrapper's life; expired() then proves that the last
    // owner let go.
    std::weak_ptr<KRNSObjectObserver> wrapper = KRObserverForObserver(widget, &observer, "frame");
    widget->setFrame(1);
    widget->setFrame(2);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(wrapper.expired());

    addObserver(widget, &observer, "bounds", KVO::OptionNew, nullptr, [](auto &&...) {});
    wrapper = KRObserverForObserver(widget, &observer, "bounds");
    delete widget;
    EXPECT_TRUE(wrapper.expired());
}

#include "NSObjectAdditionsTest.moc"
