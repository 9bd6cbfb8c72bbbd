/*
 * Exercises the static registry that turns named factories into content sources, then the sources
 * themselves: how they compare by weight, when they set the analytics variable and how they notify
 * delegates. Registrations outlive the call that makes them, so a scope object records each name a
 * test adds and removes it when the test ends. A listener writes each callback down as a short
 * string, which lets a test compare order and arguments as one list.
 */
#include "ShellFakes.h"

#include "Sources/shell/KRContentSourcesRegistry.h"

#include "RecordingAnalytics.h"

#include <gtest/gtest.h>

#include <algorithm>

using shelltest::TestContentSource;

namespace {

// Registers classes of test sources for one test and removes them afterwards.
class ContentSourceRegistryScope
{
public:
    ~ContentSourceRegistryScope()
    {
        // A name added twice is also removed twice here, so unregistering a name that is already
        // gone must do nothing.
        for (const QString &name : m_names)
            KRContentSourcesRegistry::unregisterContentSource(name);
    }
    void add(const QString &name, double weight, bool listed = true)
    {
        // The name is noted even if the registry keeps an earlier factory for it, so the scope
        // also clears a name that was first registered directly.
        m_names << name;
        // The factory runs long after add() has returned, so both values are captured by copy.
        KRContentSourcesRegistry::registerContentSource(
            name, [weight, listed] { return std::make_shared<TestContentSource>(weight, listed); });
    }

private:
    QStringList m_names;
};

// Keeps the order of the sources, so one comparison with a literal list checks both which sources
// came and how they were sorted.
QList<double> registryWeightsOf(const QList<std::shared_ptr<KRContentSource>> &sources)
{
    QList<double> weights;
    for (const auto &source : sources)
        weights << source->weight();
    return weights;
}

// Hears everything a source can tell.
struct ContentSourceListener : KRContentSourceDelegate
{
    QStringList heard;
    void contentSourceDidUpdateCell(KRContentSource *) override { heard << "cell"; }
    void contentSourceDidChange(KRContentSource *) override { heard << "content"; }
    void contentSourceAvailabilityDidChange(KRContentSource *) override { heard << "availability"; }
    void contentSourceDidUpdateCustomView(KRContentSource *) override { heard << "custom view"; }
    void contentSourceShouldDismissContentViewController(KRContentSource *, bool dismiss) override
    {
        heard << QStringLiteral("dismiss %1").arg(dismiss ? "yes" : "no");
    }
    void contentSourceWantToPresentViewController(
        KRContentSource *, const std::shared_ptr<platform::ui::ViewController> &controller) override
    {
        heard << "present " + controller->title();
    }
    void contentSourceWantToPresentModalViewController(
        KRContentSource *, const std::shared_ptr<platform::ui::ViewController> &controller) override
    {
        heard << "modal " + controller->title();
    }
    void contentSourceWantModalAndPopoverControllersDismissal(KRContentSource *) override { heard << "close all"; }
};

// Fires the eight events in a fixed order that the observer test's expected list repeats; change
// one and the other must follow. The two screens are temporaries, which is enough because the
// listener keeps only their titles.
void tellEveryContentSourceEvent(TestContentSource &source)
{
    source.notifyDidUpdateCell();
    source.notifyContentDidChange();
    source.notifyAvailabilityDidChange();
    source.notifyDidUpdateCustomView();
    source.notifyShouldDismissContentViewController(false);
    source.notifyWantToPresentViewController(std::make_shared<shelltest::NamedScreen>("A"));
    source.notifyWantToPresentModalViewController(std::make_shared<shelltest::NamedScreen>("B"));
    source.notifyWantModalAndPopoverControllersDismissal();
}

} // namespace

// Depends on every earlier test in the same process having removed what it registered.
TEST(KRContentSourcesRegistryTest, NothingRegisteredGivesNoSources)
{
    EXPECT_TRUE(KRContentSourcesRegistry::registeredContentSources().isEmpty());
    EXPECT_TRUE(KRContentSourcesRegistry::newContentSources().isEmpty());
}

TEST(KRContentSourcesRegistryTest, SourcesComeInAscendingWeightWhateverTheRegistrationOrder)
{
    // The weights of the photo library, handed-over documents, web, mail and cloud storage.
    const QList<QList<double>> orders {
        { -1, 0, 2, 3, 4 },
        { 4, 3, 2, 0, -1 },
        { 2, -1, 4, 0, 3 },
    };
    for (const auto &order : orders) {
        // Declared inside the loop so that each order starts from an empty registry. The names
        // repeat from pass to pass; with a longer-lived scope the second and third orders would be
        // ignored as already registered and the test would prove nothing about them.
        ContentSourceRegistryScope scope;
        QStringList registered;
        for (double weight : order) {
            // The weight makes the name unique within one order, for example "Source-1" and
            // "Source4".
            scope.add(QStringLiteral("Source%1").arg(weight), weight);
            registered << QString::number(weight);
        }
        EXPECT_EQ(registryWeightsOf(KRContentSourcesRegistry::newContentSources()), (QList<double> { -1, 0, 2, 3, 4 }))
            << "registered as " << registered.join(' ').toStdString();
    }
    // The last scope has ended with the loop, so this checks the clean-up itself.
    EXPECT_TRUE(KRContentSourcesRegistry::registeredContentSources().isEmpty());
}

TEST(KRContentSourcesRegistryTest, AClassRegisteredTwiceGivesOneInstanceEachTime)
{
    ContentSourceRegistryScope scope;
    scope.add("Photos", -1);
    scope.add("Photos", 7); // the first registration stands
    EXPECT_EQ(KRContentSourcesRegistry::registeredContentSources(), QStringList { "Photos" });
    const auto first = KRContentSourcesRegistry::newContentSources();
    // The first list is still held here. Two live objects cannot share an address, so the pointer
    // comparison below really tells new instances from reused ones.
    const auto second = KRContentSourcesRegistry::newContentSources();
    ASSERT_EQ(first.size(), 1);
    ASSERT_EQ(second.size(), 1);
    // A weight of 7 would mean that the second registration had replaced the first.
    EXPECT_EQ(first.first()->weight(), -1);
    EXPECT_NE(first.first(), second.first()); // each caller owns its own instances
}

TEST(KRContentSourcesRegistryTest, IgnoresEmptyNamesNullFactoriesAndFactoriesThatMakeNothing)
{
    ContentSourceRegistryScope scope;
    // This registration and the next bypass the scope because they must leave nothing behind to
    // remove.
    KRContentSourcesRegistry::registerContentSource(QString(), [] { return std::make_shared<TestContentSource>(); });
    KRContentSourcesRegistry::registerContentSource("Nothing", nullptr);
    KRContentSourcesRegistry::unregisterContentSource(QString());
    KRContentSourcesRegistry::unregisterContentSource("NeverRegistered");
    // Registration does not run the factory, so this name is accepted; the null result is dropped
    // later, when sources are made. That is why two names are listed below but just one weight, 2,
    // comes back.
    KRContentSourcesRegistry::registerContentSource("Unavailable", [] { return std::shared_ptr<KRContentSource>(); });
    // Going through the scope also gets the directly registered name removed at the end.
    scope.add("Unavailable", 0); // already known: keeps the factory that makes nothing
    scope.add("Web", 2);
    EXPECT_EQ(KRContentSourcesRegistry::registeredContentSources(), (QStringList { "Unavailable", "Web" }));
    EXPECT_EQ(registryWeightsOf(KRContentSourcesRegistry::newContentSources()), QList<double> { 2 });
}

TEST(KRContentSourceTest, TheAbstractSourceOffersNothingAndComparesByWeight)
{
    KRContentSource plain;
    EXPECT_TRUE(plain.name().isNull());
    EXPECT_EQ(plain.contentCell(), nullptr);
    EXPECT_EQ(plain.contentViewController(), nullptr);
    EXPECT_FALSE(plain.isContentViewControllerModal());
    EXPECT_TRUE(plain.isAvailable());
    EXPECT_EQ(plain.weight(), 0);
    // The abstract source keeps no observers and tells nobody.
    ContentSourceListener listener;
    plain.addDelegate(&listener);
    plain.removeDelegate(&listener);

    const TestContentSource light(-1), heavy(4), same(0);
    // The result is a sign and not a difference: -1 against 4 gives -1, not -5.
    EXPECT_EQ(light.compare(heavy), -1);
    EXPECT_EQ(heavy.compare(light), 1);
    EXPECT_EQ(same.compare(plain), 0);
}

TEST(KRContentSourceTest, TheAnalyticsVariableIsSetOnlyForANamedSource)
{
    testsupport::ScopedRecordingAnalytics analytics;
    TestContentSource unnamed;
    KRContentSource::setupGANCustomVariables(&unnamed);
    KRContentSource::setupGANCustomVariables(nullptr);
    // Neither the unnamed source nor the null one may write a line, so the single line expected
    // further down must come from the named source.
    EXPECT_TRUE(analytics.lines().isEmpty());

    TestContentSource photos(-1);
    photos.setName("Photos");
    KRContentSource::setupGANCustomVariables(&photos);
    EXPECT_EQ(analytics.lines(), QStringList { "var 4=Photos" });
}

TEST(KRContentSourceBaseTest, ObserversHearEveryNotificationInOrderAndARefusalToo)
{
    TestContentSource source;
    ContentSourceListener first, second;
    source.addDelegate(&first);
    source.addDelegate(&second);
    source.addDelegate(&first); // once only
    tellEveryContentSourceEvent(source);
    const QStringList expected { "cell", "content", "availability", "custom view", "dismiss no", "present A", "modal B",
        "close all" };
    // Eight entries, not sixteen, show that the second addDelegate() of the same listener was
    // ignored.
    EXPECT_EQ(first.heard, expected);
    EXPECT_EQ(second.heard, expected);

    // An observer that implements nothing hears nothing and breaks nothing; a removed one hears no more.
    KRContentSourceDelegate silent;
    source.addDelegate(&silent);
    source.removeDelegate(&second);
    tellEveryContentSourceEvent(source);
    // The second round brings the first listener to sixteen entries while the removed one stays at
    // eight.
    EXPECT_EQ(first.heard.size(), 2 * expected.size());
    EXPECT_EQ(second.heard.size(), expected.size());
}
