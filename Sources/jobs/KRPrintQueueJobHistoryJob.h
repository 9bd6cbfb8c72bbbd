#pragma once

#include "KRPrintJobHistoryJob.h"

#include "GBPrintJob.h"

#include <QtCore/QVariant>

class GBPrinter;
class KRPrintJobQueueItem;

// A job of the local print job queue. It follows its job's states until the job completes; the
// detail screens observe printProgressMessage and warningState.
class KRPrintQueueJobHistoryJob : public KRPrintJobHistoryJob, public GBPrintJobDelegate
{
    Q_OBJECT
    Q_PROPERTY(QString printProgressMessage READ printProgressMessage WRITE setPrintProgressMessage NOTIFY
            printProgressMessageChanged)
    Q_PROPERTY(QVariant warningState READ warningStateValue NOTIFY warningStateChanged)

public:
    static inline const QString ClassName = QStringLiteral("KRPrintQueueJobHistoryJob");

    // A record of the first registered class deriving from the named one that takes the entry's
    // job; null when none does.
    static KRPrintJobHistoryJobPtr printJobHistoryWithQueueItem(
        const std::shared_ptr<KRPrintJobQueueItem> &item, const QString &baseClassName = ClassName);

    // Null entries give a record that answers from nothing.
    explicit KRPrintQueueJobHistoryJob(const std::shared_ptr<KRPrintJobQueueItem> &item);
    ~KRPrintQueueJobHistoryJob() override;

    QString className() const override { return ClassName; }

    const std::shared_ptr<KRPrintJobQueueItem> &queueItem() const { return m_queueItem; }
    const std::shared_ptr<GBPrintJob> &job() const { return m_job; }
    const std::shared_ptr<GBPrinter> &printer() const { return m_printer; }
    QDateTime timestamp() const { return m_timestamp; }

    QString jobID() const override;
    QString name() const override { return m_name; }
    QString source() const override;
    QString state() const override;
    void setState(const QString &state) override;
    quint64 stateCode() const override;
    bool isCompleted() const override;
    bool canBeCanceled() const override;
    QString statusMessage() const override;
    QDateTime dateTimeAtCreation() const override { return m_timestamp; }
    QString printServiceType() const override;
    std::shared_ptr<GBPrintService> printService() const override;
    std::optional<QVariantMap> warningState() const override { return m_warningState; }

    // The text the state codes are shown with; null for codes that have none.
    virtual QString localizedState() const;

    QString printProgressMessage() const;
    void setPrintProgressMessage(const QString &message);
    QVariant printProgressLevel() const { return m_printProgressLevel; }
    void setWarningState(const std::optional<QVariantMap> &state);
    QVariant warningStateValue() const { return m_warningState ? QVariant(*m_warningState) : QVariant(); }

    void cancel() override;
    void resolveWarning() override;
    std::shared_ptr<GBPrintJob> restart() override;
    void restartWhenPrepared(RestartCompletion completion) override;
    void updateWithPrinter(const std::shared_ptr<GBPrinter> &printer) { m_printer = printer; }

    void jobStateDidChange(GBPrintJob *job, const QVariantMap &state) override;
    void jobDidComplete(GBPrintJob *job) override;

signals:
    void printProgressMessageChanged();
    void warningStateChanged();

protected:
    void setupPrintProgressMessageForState(const QVariantMap &state);

private:
    std::shared_ptr<KRPrintJobQueueItem> m_queueItem;
    std::shared_ptr<GBPrintJob> m_job;
    std::shared_ptr<GBPrinter> m_printer;
    QDateTime m_timestamp;
    QString m_name;
    QString m_state;
    QString m_printProgressMessage;
    QVariant m_printProgressLevel;
    std::optional<QVariantMap> m_warningState;
};
