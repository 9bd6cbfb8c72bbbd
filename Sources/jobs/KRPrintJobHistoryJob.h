#pragma once

#include "KRPrintJobHistoryServiceBrowser.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class GBPrintJob;
class KRPrintJobHistoryJob;
class KRPrintJobQueueItem;

using KRPrintJobHistoryJobPtr = std::shared_ptr<KRPrintJobHistoryJob>;

// One job as the job history shows it. Records of every print path share one state code space:
// 0 failed or unknown, 1 waiting, 2 processing, 3 pending, 4 completed or ready, 5 cancelled or
// stopped, 6 cancelling, 7 denied, 8 aborted. Main thread only.
class KRPrintJobHistoryJob : public QObject, public KRPrintJobHistoryRecord
{
    Q_OBJECT

public:
    // A record class of the registry: whether it takes a queued job, and how it makes a record of
    // a queue entry. The base of a class is kept so that a lookup can ask for subclasses only.
    struct Class
    {
        QString name;
        std::function<bool(const GBPrintJob &)> canInitWithPrintJob;
        std::function<KRPrintJobHistoryJobPtr(const std::shared_ptr<KRPrintJobQueueItem> &)> make;
        // The names of the class and of the classes it derives from.
        QStringList kinds;
    };

    // Adds a class; one with an empty name is ignored, one already there is replaced.
    static void registerJobHistoryJob(const Class &jobClass);
    // A copy of the registered classes, in no defined order.
    static QList<Class> registeredJobHistoryJobs();

    KRPrintJobHistoryJob();
    ~KRPrintJobHistoryJob() override;

    virtual QString className() const { return QStringLiteral("KRPrintJobHistoryJob"); }

    virtual bool isCompleted() const { return m_completed; }
    // Finished on its way yet waiting for the user at the printer (a print-location job not yet
    // released there): it needs the user and the history asks about it again.
    virtual bool isWaitingForRelease() const { return false; }
    void setCompleted(bool completed) { m_completed = completed; }

    // Scratch entries of the history manager.
    QVariantMap &userInfo() { return m_userInfo; }
    const QVariantMap &userInfo() const { return m_userInfo; }

    QString jobID() const override { return QString(); }
    virtual QString name() const { return QString(); }
    virtual QString source() const { return QString(); }
    virtual QString state() const { return QString(); }
    virtual void setState(const QString &state) { Q_UNUSED(state); }
    virtual quint64 stateCode() const { return 0; }
    virtual QString statusMessage() const { return QString(); }
    virtual QString detailedStatusMessage() const { return QString(); }
    virtual QString statusLinkText() const { return QString(); }
    virtual QUrl statusLinkURL() const { return QUrl(); }
    // Invalid when the job has no creation date.
    virtual QDateTime dateTimeAtCreation() const { return QDateTime(); }
    virtual QString printServiceType() const { return QString(); }
    std::shared_ptr<GBPrintService> printService() const override { return nullptr; }
    virtual std::optional<QVariantMap> warningState() const { return std::nullopt; }

    bool isPending() const;
    bool isError() const;
    virtual bool canBeCanceled() const { return !isCompleted(); }

    virtual void cancel() { }
    virtual void resolveWarning() { }
    // The new job when the job was queued again; null when it was not.
    virtual std::shared_ptr<GBPrintJob> restart() { return nullptr; }
    // restart, after the image of a photo printed on its own has been made again off the main
    // thread; the completion gets the new job on the main thread (at once when nothing is to be
    // made) and runs whatever became of the record meanwhile.
    using RestartCompletion = std::function<void(const std::shared_ptr<GBPrintJob> &)>;
    virtual void restartWhenPrepared(RestartCompletion completion)
    {
        const auto made = restart();
        if (completion)
            completion(made);
    }

    // Same job ID (a record without one equals only itself); print paths add their own rules.
    virtual bool isEqual(const KRPrintJobHistoryJob &other) const;
    size_t hash() const { return qHash(jobID()); }

private:
    bool m_completed = false;
    QVariantMap m_userInfo;
};

// The first record of the list equal to the record; null when there is none. Records are searched
// linearly: the equality of some classes does not follow their hash.
KRPrintJobHistoryJobPtr findEqualJob(const QList<KRPrintJobHistoryJobPtr> &jobs, const KRPrintJobHistoryJob &job);
qsizetype indexOfEqualJob(const QList<KRPrintJobHistoryJobPtr> &jobs, const KRPrintJobHistoryJob &job);
