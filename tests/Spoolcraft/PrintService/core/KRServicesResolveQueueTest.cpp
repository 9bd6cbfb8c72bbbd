/*
 * Checks a queue that resolves services with a limit on how many run at once. Adding a service
 * starts it if a slot is free and otherwise leaves it waiting; a result of either kind takes the
 * service out and starts the next one. The queue starts with its first service and stops when it
 * becomes empty, and the recorder notes both along with the results. ManualService lets a test
 * decide when and how a resolve ends.
 */
#include "KRServicesResolveQueue.h"
#include "MPServiceBase.h"

#include <gtest/gtest.h>

namespace {

// Resolves only when the test says so.
class ManualService : public MPServiceBase
{
public:
    QString name() const override { return QStringLiteral("s"); }
    bool isResolving() const override { return resolving; }
    void resolve() override { resolving = true; }
    void finish(bool ok)
    {
        // The flag is cleared before the notification, so whoever asks isResolving during the
        // callback already sees the resolve as ended.
        resolving = false;
        if (ok)
            notifyDidResolve();
        else
            notifyDidNotResolve(platform::makeError(QStringLiteral("D"), 1));
    }
    bool resolving = false;
};

struct ServicesResolveQueueRecorder : KRServicesResolveQueueDelegate
{
    QStringList events;
    void servicesResolveQueueDidResolveService(KRServicesResolveQueue *, const std::shared_ptr<MPService> &) override
    {
        events << "resolved";
    }
    void servicesResolveQueueFailedToResolveService(
        KRServicesResolveQueue *, const std::shared_ptr<MPService> &, const platform::ErrorPtr &error) override
    {
        events << QStringLiteral("failed %1").arg(error->code());
    }
    void servicesResolveQueueDidStart(KRServicesResolveQueue *) override { events << "start"; }
    void servicesResolveQueueDidStop(KRServicesResolveQueue *) override { events << "stop"; }
};

} // namespace

TEST(KRServicesResolveQueueTest, ThirtyServicesResolveTwentyAtATimeInOrder)
{
    KRServicesResolveQueue queue;
    ServicesResolveQueueRecorder recorder;
    queue.setDelegate(&recorder);
    // The limit is set before services are added, since addService begins resolving right away.
    queue.setConcurentResolveCount(20);
    QList<std::shared_ptr<ManualService>> services;
    for (int i = 0; i < 30; ++i) {
        services.append(std::make_shared<ManualService>());
        queue.addService(services.last());
    }
    EXPECT_EQ(queue.resolvingServices().size(), 20);
    EXPECT_EQ(queue.unresolvedServices().size(), 10);
    EXPECT_TRUE(services[19]->resolving);
    EXPECT_FALSE(services[20]->resolving);

    // One result frees one slot: service 20, the first one waiting, takes it and the count stays
    // at 20.
    services[3]->finish(true);
    EXPECT_TRUE(services[20]->resolving);
    EXPECT_EQ(queue.resolvingServices().size(), 20);
    // A failure frees its slot just as a success does.
    services[4]->finish(false);
    EXPECT_TRUE(services[21]->resolving);

    // Finishing a service starts a waiting one with a higher index, which this loop then reaches
    // as well. Finishing service 0, for example, starts number 22.
    for (int i = 0; i < 30; ++i)
        if (services[i]->resolving)
            services[i]->finish(true);
    // A second pass finishes whatever was started behind the position of the first one.
    for (int i = 0; i < 30; ++i)
        if (services[i]->resolving)
            services[i]->finish(true);
    EXPECT_TRUE(queue.services().isEmpty());
    EXPECT_FALSE(queue.isStarted());
    EXPECT_EQ(recorder.events.first(), "start");
    EXPECT_EQ(recorder.events.last(), "stop");
    EXPECT_EQ(recorder.events.count("start"), 1);
    // Of the 30 services, number 4 was the one that failed.
    EXPECT_EQ(recorder.events.count("resolved"), 29);
    EXPECT_EQ(recorder.events.count("failed 1"), 1);
}

TEST(KRServicesResolveQueueTest, DuplicatesAndUnknownServicesChangeNothing)
{
    KRServicesResolveQueue queue;
    ServicesResolveQueueRecorder recorder;
    queue.setDelegate(&recorder);
    auto service = std::make_shared<ManualService>();
    queue.addService(service);
    // Adding the same service again leaves one entry and causes no second start.
    queue.addService(service);
    EXPECT_EQ(queue.services().size(), 1);
    queue.removeService(std::make_shared<ManualService>());
    EXPECT_EQ(queue.services().size(), 1);
    EXPECT_EQ(recorder.events, QStringList({ "start" }));
    // A result that comes after the service left the queue is not reported.
    queue.removeService(service);
    // The stop event comes from the removal, which emptied the queue, and the late result adds
    // nothing after it.
    service->finish(true);
    EXPECT_EQ(recorder.events, QStringList({ "start", "stop" }));
}

TEST(KRServicesResolveQueueTest, DefaultLimitStartsEveryService)
{
    KRServicesResolveQueue queue;
    QList<std::shared_ptr<ManualService>> services;
    for (int i = 0; i < 50; ++i) {
        services.append(std::make_shared<ManualService>());
        queue.addService(services.last());
    }
    // No limit was set, so all 50 are resolving at once and none is waiting.
    EXPECT_EQ(queue.resolvingServices().size(), 50);
}
