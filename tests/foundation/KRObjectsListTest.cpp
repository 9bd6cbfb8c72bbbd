/*
 * Exercises observable lists that feed one another: a hand-driven source publishes insertions,
 * removals, updates and moves, and filtered or sorted lists built on it turn them into changes of
 * their own contents. The source edits its backing list, copies it into the published contents and
 * only then notifies. A recorder attached as delegate turns each notification into a line of text,
 * which the cases compare with the expected log. The usual order is build, attach the recorder,
 * start monitoring, discard what was logged so far, then change the source.
 */
#include "foundation/KRFilteredObjectsList.h"
#include "foundation/KRSortedObjectsList.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include <memory>

namespace {

// Lists hold these through shared pointers, so a case can alter rank or visible in place. Such a
// change notifies nobody by itself; the source's update() has to announce it.
struct ListItem
{
    QString name;
    int rank = 0;
    bool visible = true;
};
using ItemPtr = std::shared_ptr<ListItem>;

ItemPtr item(const QString &name, int rank = 0, bool visible = true)
{
    return std::make_shared<ListItem>(ListItem{name, rank, visible});
}

// Joins names in the order given, so the text shows the list's order and an empty list gives an
// empty string.
QString names(const QList<ItemPtr> &items)
{
    QStringList result;
    for (const auto &i : items)
        result << i->name;
    return result.join(',');
}

QString positions(const platform::IndexSet &indexes)
{
    QStringList result;
    for (qsizetype index : indexes)
        result << QString::number(index);
    return result.join(',');
}

// A list the test changes by hand, telling its delegates as a manager's list would.
class ArrayList : public KRObjectsListBase<ItemPtr>
{
public:
    // Fills only backing. The published contents stay as they are until rebuildList() or one of
    // the changing methods copies backing over.
    explicit ArrayList(QList<ItemPtr> items = {}) : backing(std::move(items)) {}

    // Returns true only if the published contents really changed, which is how a refresh can stay
    // silent. The comparison is between shared pointers, so a changed rank or flag inside an item
    // does not count as a difference.
    bool rebuildList() override
    {
        if (mutableObjects() == backing)
            return false;
        mutableObjects() = backing;
        return true;
    }

    // Applies the pairs one after another, so each index refers to the list as the earlier pairs
    // left it. Inserting c at 1, b at 0 and hidden at 0 into [a] gives [hidden,b,a,c].
    void insert(const QList<std::pair<qsizetype, ItemPtr>> &at)
    {
        QList<ItemPtr> inserted;
        for (const auto &[index, object] : at) {
            backing.insert(index, object);
            inserted << object;
        }
        mutableObjects() = backing;
        // Positions are looked up after the last insertion, because a later pair may have shifted
        // an earlier object.
        notifyDelegateDidInsertObjects(inserted, positionsOf(inserted, backing));
    }
    void remove(const QList<ItemPtr> &objects)
    {
        // Must come before the removal: afterwards the objects are no longer in backing and their
        // old positions could not be found.
        const platform::IndexSet indexes = positionsOf(objects, backing);
        for (const auto &object : objects)
            backing.removeAll(object);
        mutableObjects() = backing;
        notifyDelegateDidRemoveObjects(objects, indexes);
    }
    void update(const QList<ItemPtr> &objects) { notifyDelegateDidUpdateObjects(objects, positionsOf(objects, backing)); }
    // The object must be in backing, since its index goes straight into the move. The destination
    // is its index in the resulting list.
    void move(const ItemPtr &object, qsizetype to)
    {
        const qsizetype from = backing.indexOf(object);
        backing.move(from, to);
        mutableObjects() = backing;
        notifyDelegateDidChangeObjectIndex(object, from, to);
    }

    QList<ItemPtr> backing;
};

// Writes down every notification as one line.
class ObjectsListRecorder : public KRObjectsListDelegate<ItemPtr>
{
public:
    void objectsListDidInsertObjects(KRObjectsList<ItemPtr> *, const QList<ItemPtr> &objects, const platform::IndexSet &indexes) override
    {
        // Names come in the order of the objects passed and positions in the order of the index
        // set, so the two halves of a line need not pair up one to one. With nothing to report the
        // line is "insert  @", with two spaces.
        log << QStringLiteral("insert %1 @%2").arg(names(objects), positions(indexes));
    }
    void objectsListDidRemoveObjects(KRObjectsList<ItemPtr> *, const QList<ItemPtr> &objects, const platform::IndexSet &indexes) override
    {
        log << QStringLiteral("remove %1 @%2").arg(names(objects), positions(indexes));
    }
    void objectsListDidUpdateObjects(KRObjectsList<ItemPtr> *, const QList<ItemPtr> &objects, const platform::IndexSet &indexes) override
    {
        log << QStringLiteral("update %1 @%2").arg(names(objects), positions(indexes));
    }
    void objectsListDidChangeObjectIndex(KRObjectsList<ItemPtr> *, const ItemPtr &object, qsizetype from, qsizetype to) override
    {
        log << QStringLiteral("move %1 %2->%3").arg(object->name).arg(from).arg(to);
    }
    void objectsListDidChange(KRObjectsList<ItemPtr> *) override { log << QStringLiteral("change"); }
    // Answers with mayStop: false vetoes the stop, while an empty optional expresses no opinion
    // and lets it go ahead.
    std::optional<bool> objectsListShouldStopMonitoring(KRObjectsList<ItemPtr> *) override { return mayStop; }

    // Hands over the log and leaves it empty, so each expectation sees only what happened since
    // the previous call.
    QStringList take() { return std::exchange(log, {}); }
    QStringList log;
    std::optional<bool> mayStop;
};

using Filtered = KRFilteredObjectsList<ItemPtr>;
using Sorted = KRSortedObjectsList<ItemPtr>;

// The predicate reads the flag at the moment it is asked, so an item whose flag changes is judged
// again only when the source reports it or the list is rebuilt.
std::shared_ptr<Filtered> visibleOnly(std::shared_ptr<ArrayList> source)
{
    return Filtered::filteredObjectsListWithObjectsList(std::move(source), [](const ItemPtr &i) { return i->visible; });
}

// Highest rank first.
std::shared_ptr<Sorted> byRank(std::shared_ptr<KRObjectsList<ItemPtr>> source)
{
    return Sorted::sortedObjectsListWithObjectsList(std::move(source), [](const ItemPtr &a, const ItemPtr &b, const std::any &) {
        // A negative result places a before b, which makes rank 9 precede rank 1. Equal ranks give
        // 0, leaving the order among them to the sorted list.
        return a->rank == b->rank ? 0 : (a->rank > b->rank ? -1 : 1);
    });
}

} // namespace

TEST(KRFilteredObjectsList, KeepsAcceptedSourceObjectsInSourceOrder)
{
    auto a = item("a"), b = item("b", 0, false), c = item("c");
    auto source = std::make_shared<ArrayList>(QList<ItemPtr>{a, b, c});
    EXPECT_EQ(names(visibleOnly(source)->objects()), "a,c");
    EXPECT_EQ(names(Filtered::filteredObjectsListWithObjectsList(source, QList<Filtered::FilterPtr>{})->objects()), "a,b,c");
    // An empty filter list lets everything through, whereas the plain base filter accepts nothing.
    auto none = Filtered::filteredObjectsListWithObjectsList(source, {std::make_shared<KRObjectsListFilter<ItemPtr>>()});
    EXPECT_TRUE(none->objects().isEmpty());
    // Without a source, a predicate or a reference list the factories return null instead of an
    // object that could not work.
    EXPECT_FALSE(Filtered::filteredObjectsListWithObjectsList(nullptr, QList<Filtered::FilterPtr>{}));
    EXPECT_FALSE(Filtered::filteredObjectsListWithObjectsList(source, KRObjectsListFilter<ItemPtr>::Block{}));
    EXPECT_FALSE(KRObjectsListComparator<ItemPtr>::comparatorWithObjectsList(nullptr));
}

TEST(KRObjectsList, StartingAndStoppingFollowTheDelegatesAndSharedSources)
{
    auto source = std::make_shared<ArrayList>(QList<ItemPtr>{item("a")});
    auto first = visibleOnly(source);
    auto second = visibleOnly(source);
    ObjectsListRecorder recorder;
    first->addDelegate(&recorder);

    EXPECT_TRUE(first->startMonitoring());
    recorder.take();
    // A second start reports false and notifies nobody; the list is already monitoring.
    EXPECT_FALSE(first->startMonitoring());
    EXPECT_TRUE(recorder.take().isEmpty());
    // Starting the filtered list started its source as well. From here both filtered lists depend
    // on that one source, which may stop only after the last of them has.
    EXPECT_TRUE(source->isMonitoring());
    EXPECT_TRUE(second->startMonitoring());

    // One delegate answering false is enough to keep the list monitoring.
    recorder.mayStop = false;
    EXPECT_FALSE(first->stopMonitoring());
    EXPECT_TRUE(first->isMonitoring());
    recorder.mayStop = std::nullopt;
    EXPECT_TRUE(first->stopMonitoring());
    EXPECT_FALSE(first->stopMonitoring());
    EXPECT_TRUE(source->isMonitoring()); // the second list still monitors
    EXPECT_TRUE(second->stopMonitoring()); // no delegates: always stops
    EXPECT_FALSE(source->isMonitoring());
    EXPECT_EQ(names(first->objects()), "a"); // the contents stay
}

// A refresh rebuilds the contents, but delegates hear of it only when the result differs from what
// was published before.
TEST(KRObjectsList, RefreshTellsOnlyOfRealChanges)
{
    auto a = item("a"), b = item("b");
    auto source = std::make_shared<ArrayList>(QList<ItemPtr>{a});
    auto sorted = byRank(source);
    ObjectsListRecorder recorder;
    sorted->addDelegate(&recorder);
    ASSERT_TRUE(sorted->startMonitoring());
    recorder.take();
    sorted->refresh();
    EXPECT_TRUE(recorder.take().isEmpty());
    source->backing << b; // changed silently: only a rebuild sees it
    sorted->refresh();
    // A rebuild is reported as one general change, not as an insertion with a position. Both ranks
    // are 0, so a and b keep the source's order.
    EXPECT_EQ(recorder.take(), QStringList({"change"}));
    EXPECT_EQ(names(sorted->objects()), "a,b");
}

// Each case changes one rank in place and has the source report it. A move is logged only if the
// position changes, and it precedes the update, whose index is therefore the new one. Names keep
// the original rank: r5 is still called r5 after its rank becomes 20.
TEST(KRSortedObjectsList, AnUpdateMovesAnObjectToItsNewRankThenNamesItThere)
{
    const struct
    {
        // Listed from highest to lowest, so the positions in the source and in the sorted list
        // agree at the start.
        QList<int> ranks;
        // Index into the sorted list before the change.
        int changed;
        int newRank;
        QStringList log;
        QString after;
    } cases[] = {
        // The object must not find itself at its old place.
        {{10, 5, 1}, 1, 20, {"move r5 1->0", "update r5 @0"}, "r5,r10,r1"},
        {{20, 5, 1}, 0, 0, {"move r20 0->2", "update r20 @2"}, "r5,r1,r20"},
        {{20, 5, 1}, 2, 7, {"move r1 2->1", "update r1 @1"}, "r20,r1,r5"},
        {{10, 5, 1}, 1, 7, {"update r5 @1"}, "r10,r5,r1"},
        // Equal ranks: an object whose rank did not change stays where it is.
        {{5, 5, 5}, 1, 5, {"update r5 @1"}, "r5,r5,r5"},
        {{5, 5, 1}, 2, 5, {"update r1 @2"}, "r5,r5,r1"},
    };
    // In the second case r20 drops to rank 0: with it taken out, [r5,r1] remains, and it belongs
    // after both, at index 2. In the last case r1 rises to 5 and joins its equals at the end,
    // where it already stands, so no move is logged.
    for (const auto &c : cases) {
        QList<ItemPtr> items;
        for (int rank : c.ranks)
            items << item(QStringLiteral("r%1").arg(rank), rank);
        auto source = std::make_shared<ArrayList>(items);
        auto sorted = byRank(source);
        ObjectsListRecorder recorder;
        sorted->addDelegate(&recorder);
        sorted->startMonitoring();
        recorder.take();
        // Held by value, so the item stays at hand while the sorted list rearranges itself.
        const ItemPtr changed = sorted->objects().at(c.changed);
        changed->rank = c.newRank;
        source->update({changed});
        // The expected final order doubles as a label that tells which case failed.
        EXPECT_EQ(recorder.take(), c.log) << c.after.toStdString();
        EXPECT_EQ(names(sorted->objects()), c.after) << c.after.toStdString();
        // The recorder is declared after the sorted list and is destroyed before it, so it is
        // detached while both still exist.
        sorted->removeDelegate(&recorder);
    }
}

TEST(KRSortedObjectsList, InsertionsAndRemovalsAreAlwaysNotified)
{
    auto a = item("a", 3), b = item("b", 1), c = item("c", 2), stranger = item("x", 9);
    auto source = std::make_shared<ArrayList>(QList<ItemPtr>{a, b});
    auto sorted = byRank(source);
    ObjectsListRecorder recorder;
    sorted->addDelegate(&recorder);
    sorted->startMonitoring();
    recorder.take();

    source->insert({{1, c}});
    // The position is the sorted list's own: rank 2 falls between a with 3 and b with 1.
    EXPECT_EQ(recorder.take(), QStringList({"insert c @1"}));
    // Objects it already holds: an empty insertion.
    sorted->objectsListDidInsertObjects(source.get(), {a}, {0});
    EXPECT_EQ(recorder.take(), QStringList({"insert  @"}));
    sorted->objectsListDidRemoveObjects(source.get(), {stranger}, {});
    EXPECT_EQ(recorder.take(), QStringList({"remove  @"}));
    source->remove({b, a});
    // The removal asked for b before a, but the report follows the sorted order [a,c,b], with the
    // positions held before the removal.
    EXPECT_EQ(recorder.take(), QStringList({"remove a,b @0,2"}));
    // The stranger is in neither list, yet the update is still passed on, with no objects and no
    // positions.
    source->update({stranger});
    EXPECT_EQ(recorder.take(), QStringList({"update  @"}));
    // Moves of the source do not matter to a sorted list.
    source->insert({{0, b}});
    recorder.take();
    // The source goes from [b,c] to [c,b]; ranks alone decide the sorted order, so nothing is
    // reported.
    source->move(b, 1);
    EXPECT_TRUE(recorder.take().isEmpty());
}

TEST(KRFilteredObjectsList, UpdatesAreReportedAsRemovalInsertionAndUpdateInThatOrder)
{
    auto a = item("a"), b = item("b"), c = item("c", 0, false), d = item("d");
    auto source = std::make_shared<ArrayList>(QList<ItemPtr>{a, b, c, d});
    auto filtered = visibleOnly(source);
    ObjectsListRecorder recorder;
    filtered->addDelegate(&recorder);
    filtered->startMonitoring();
    recorder.take();
    ASSERT_EQ(names(filtered->objects()), "a,b,d");

    b->visible = false; // now rejected
    c->visible = true; // newly accepted
    source->update({d, b, c});
    // Each position refers to the list as it stands after that step: [a,b,d] loses b at 1, [a,d]
    // gains c at 1, and d is then at 2 in [a,c,d]. The order in which the source named the objects
    // has no influence.
    EXPECT_EQ(recorder.take(), QStringList({"remove b @1", "insert c @1", "update d @2"}));
    EXPECT_EQ(names(filtered->objects()), "a,c,d");

    // Rejected, not held: nothing at all.
    auto hidden = item("h", 0, false);
    source->insert({{0, hidden}});
    source->update({hidden});
    EXPECT_TRUE(recorder.take().isEmpty());
}

TEST(KRFilteredObjectsList, SourceInsertionsRemovalsAndMovesKeepSourceOrder)
{
    auto a = item("a"), b = item("b"), c = item("c"), hidden = item("h", 0, false);
    auto source = std::make_shared<ArrayList>(QList<ItemPtr>{a});
    auto filtered = visibleOnly(source);
    ObjectsListRecorder recorder;
    filtered->addDelegate(&recorder);
    filtered->startMonitoring();
    recorder.take();

    // The second goes before the first: both are reported at their final positions.
    source->insert({{1, c}, {0, b}, {0, hidden}});
    EXPECT_EQ(names(filtered->objects()), "b,a,c");
    // The names follow the order of insertion and the positions ascend, so here c stands at 2 and
    // b at 0. The hidden item in front of b takes up no position.
    EXPECT_EQ(recorder.take(), QStringList({"insert c,b @0,2"}));
    // Already held: not listed twice.
    filtered->objectsListDidInsertObjects(source.get(), {a}, {});
    EXPECT_TRUE(recorder.take().isEmpty());
    EXPECT_EQ(filtered->objects().size(), 3);

    source->move(c, 0);
    // Both indexes count accepted objects only: [b,a,c] becomes [c,b,a], although c left index 3
    // in the source.
    EXPECT_EQ(recorder.take(), QStringList({"move c 2->0"}));
    source->move(hidden, 3); // not held: nothing
    EXPECT_TRUE(recorder.take().isEmpty());

    source->remove({hidden, a, c});
    // Reported in the filtered list's order [c,b,a], not in the order requested, and without the
    // hidden item.
    EXPECT_EQ(recorder.take(), QStringList({"remove c,a @0,2"}));
    EXPECT_EQ(names(filtered->objects()), "b");
}

TEST(KRObjectsListComparator, AReferenceListPutsObjectsItDoesNotHoldLast)
{
    auto a = item("a"), b = item("b"), c = item("c"), x = item("x"), y = item("y");
    auto reference = std::make_shared<ArrayList>(QList<ItemPtr>{c, a, b});
    auto source = std::make_shared<ArrayList>(QList<ItemPtr>{x, a, b, c});
    // Objects rank by their place in the reference list, so c, a, b wins over the source's own
    // order, and x, which the reference lacks, goes last.
    auto sorted = Sorted::sortedObjectsListWithObjectsList(source, {KRObjectsListComparator<ItemPtr>::comparatorWithObjectsList(reference)});
    EXPECT_EQ(names(sorted->objects()), "c,a,b,x");
    sorted->startMonitoring();
    source->insert({{0, y}});
    // Only the first five characters are compared, because x and y are both unknown to the
    // reference and their mutual order is left open.
    EXPECT_EQ(names(sorted->objects()).left(5), "c,a,b");
}

// Two derived lists stand on one source: the filter decides what reaches the sorted list, which
// then assigns its own positions. Starting or stopping the top list carries through to the source.
TEST(KRObjectsList, ChangesTravelUpAChainOfLists)
{
    auto low = item("low", 1), high = item("high", 9), hidden = item("hidden", 5, false);
    auto source = std::make_shared<ArrayList>(QList<ItemPtr>{low});
    auto top = byRank(visibleOnly(source));
    ObjectsListRecorder recorder;
    top->addDelegate(&recorder);
    top->startMonitoring();
    EXPECT_TRUE(source->isMonitoring());
    recorder.take();

    source->insert({{1, high}, {2, hidden}});
    // The filter drops the hidden item, so the sorted list hears only of high, whose rank 9 puts
    // it ahead of low.
    EXPECT_EQ(recorder.take(), QStringList({"insert high @0"}));
    hidden->visible = true;
    source->update({hidden});
    // An update at the source becomes an insertion on the way up, since the filter did not hold
    // the item before. Rank 5 places it between 9 and 1.
    EXPECT_EQ(recorder.take(), QStringList({"insert hidden @1"}));
    EXPECT_EQ(names(top->objects()), "high,hidden,low");
    EXPECT_TRUE(top->stopMonitoring());
    EXPECT_FALSE(source->isMonitoring());
}
