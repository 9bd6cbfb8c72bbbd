/*
 * Declares a monitor that polls every ten seconds while started and keeps the last answer to tell
 * a change from a repeat.
 */
#pragma once

#include "KRCrossPromoMonitor.h"

#include "platform/Scheduler.h"

#include <QtCore/QUrl>

// The printer-control app promotion: watches whether the app is installed.
class KRTonebridgeCrossPromoMonitor : public KRCrossPromoMonitorBase
{
public:
    // Inline, so it is initialized before static registration code further down in a file that
    // includes this header.
    static inline const QString ClassName = QStringLiteral("KRTonebridgeCrossPromoMonitor");
    static inline const QUrl ApplicationURL = QUrl(QStringLiteral("devivivi://source/scan"));
    static constexpr std::chrono::milliseconds kInstallationCheckInterval{10000};

    explicit KRTonebridgeCrossPromoMonitor(const GBPrinter::Ptr &printer);
    ~KRTonebridgeCrossPromoMonitor() override;

    QString monitorClassName() const override { return ClassName; }
    bool isTonebridgeInstalled() const;
    void startMonitor() override;
    void stopMonitor() override;

private:
    void checkInstallation();

    std::unique_ptr<platform::Timer> m_installationCheckTimer;
    // The answer at the last check; isTonebridgeInstalled() asks the system anew instead.
    bool m_tonebridgeInstalled = false;
};
