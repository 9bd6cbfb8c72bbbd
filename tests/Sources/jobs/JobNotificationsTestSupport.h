#pragma once

// A job history fed by hand for the notification, list and strip tests: a finder the test makes
// report records, and a resolver that takes each record as it is at once.
#include "JobHistoryTestJobs.h"

#include "KRPrintJobHistoryManager.h"

#include "TestSupport.h"

#include "platform/UserDefaults.h"

namespace jobnotificationstest {

class FedFinder : public KRPrintJobHistoryJobFinderBase
{
public:
    QString className() const override { return QStringLiteral("FedFinder"); }
    void report(const KRPrintJobHistoryJobPtr &job) { addJob(job); }
};

class PassResolver : public KRPrintJobHistoryJobResolverBase
{
public:
    QString className() const override { return QStringLiteral("PassResolver"); }
    bool canResolveJob(const KRPrintJobHistoryJob &) const override { return true; }

protected:
    KRPrintJobHistoryJobPtr processNextJob() override
    {
        auto job = KRPrintJobHistoryJobResolverBase::processNextJob();
        if (job) {
            if (auto *scripted = dynamic_cast<ScriptedHistoryJob *>(job.get()))
                scripted->resolved();
            processResolvedJob(job);
        }
        return job;
    }
};

// A started history with its own defaults file; the shared one for its lifetime when asked, so
// that screens following the shared history see it.
struct FedHistory
{
    enum Scope { Own, Shared };

    explicit FedHistory(const QString &name, Scope scope = Own)
        : folder(testsupport::freshFolder(name))
        , defaults(folder + QStringLiteral("/defaults.plist"))
        , finder(std::make_shared<FedFinder>())
        , scope(scope)
        , manager(make())
    {
        manager.start();
    }
    ~FedHistory()
    {
        if (scope == Shared)
            KRPrintJobHistoryManager::setDefaultManager(nullptr);
    }
    FedHistory(const FedHistory &) = delete;
    FedHistory &operator=(const FedHistory &) = delete;

    // A record with that ID, state code and age in minutes (negative: no date), as a finder reports it.
    std::shared_ptr<ScriptedHistoryJob> report(const QString &id, quint64 code, int minutesAgo = 0)
    {
        auto job = std::make_shared<ScriptedHistoryJob>(
            id, minutesAgo < 0 ? QDateTime() : platform::Scheduler::current().now().addSecs(-60 * minutesAgo));
        job->code = code;
        job->done = code == 0 || code == 4 || code >= 5;
        finder->report(job);
        return job;
    }
    // The record moves to the code as the next browse resolves it.
    void change(const std::shared_ptr<ScriptedHistoryJob> &job, quint64 code)
    {
        job->onResolve = [code](ScriptedHistoryJob &record) {
            record.code = code;
            record.done = code == 0 || code == 4 || code >= 5;
        };
        manager.browse();
    }

    QString folder;
    platform::UserDefaults defaults;
    std::shared_ptr<FedFinder> finder;
    Scope scope;
    std::unique_ptr<KRPrintJobHistoryManager> owned;
    KRPrintJobHistoryManager &manager;

private:
    KRPrintJobHistoryManager &make()
    {
        auto made = std::make_unique<KRPrintJobHistoryManager>(defaults,
            QList<std::shared_ptr<KRPrintJobHistoryJobFinder>> { finder },
            QList<std::shared_ptr<KRPrintJobHistoryJobResolver>> { std::make_shared<PassResolver>() });
        if (scope == Own) {
            owned = std::move(made);
            return *owned;
        }
        KRPrintJobHistoryManager::setDefaultManager(std::move(made));
        return KRPrintJobHistoryManager::defaultManager();
    }
};

} // namespace jobnotificationstest
