#pragma once

#include "Sources/ui/KRLinkLabel.h"
#include "Sources/ui/KRViewController.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>

namespace platform::ui {
class Label;
}

// The last page of the no-printer guidance: what to try next and a link to the wireless
// troubleshooting page.
class KRGuidanceFinalAdviceViewController : public KRViewController
{
    Q_OBJECT

public:
    // The user default holding the host of the troubleshooting page.
    static inline const QString TroubleshootingHostKey = QStringLiteral("KRWirelessTroubleshootingHost");
    static inline const QString DefaultTroubleshootingHost = QStringLiteral("support.orvio.example");

    void viewDidLoad() override;
    void layoutViews() override;

    // The troubleshooting page on the support site, over HTTPS.
    static QUrl linkURL();
    // Leaves the application for the troubleshooting page.
    void goToTroubleshooting();

    platform::ui::Label *titleLabel() const { return m_titleLabel; }
    platform::ui::Label *verifySupportLabel() const { return m_verifySupportLabel; }
    platform::ui::Label *useWirelessDirectLabel() const { return m_useWirelessDirectLabel; }
    platform::ui::Label *goToSupportLabel() const { return m_goToSupportLabel; }
    KRLinkLabel *linkLabel() const { return m_linkLabel; }

private:
    QPointer<platform::ui::Label> m_titleLabel;
    QPointer<platform::ui::Label> m_verifySupportLabel;
    QPointer<platform::ui::Label> m_useWirelessDirectLabel;
    QPointer<platform::ui::Label> m_goToSupportLabel;
    QPointer<KRLinkLabel> m_linkLabel;
};
