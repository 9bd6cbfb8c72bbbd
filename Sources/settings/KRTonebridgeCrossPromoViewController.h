#pragma once

#include "KRCrossPromoViewController.h"

// The printer-control app panel: opens the app after the print, or its store page.
class KRTonebridgeCrossPromoViewController : public KRCrossPromoViewController
{
    Q_OBJECT

public:
    static inline const QString AppStoreURLKey = QStringLiteral("KRTonebridgeAppStoreURL");

    // Null for a monitor of another kind.
    static std::shared_ptr<KRTonebridgeCrossPromoViewController> create(const KRCrossPromoMonitorPtr &monitor);
    explicit KRTonebridgeCrossPromoViewController(const KRCrossPromoMonitorPtr &monitor);

    void viewWillAppear(bool animated) override;

protected:
    QString titleText() const override;
    QString subTitleText() const override;
    QString imageName() const override { return QStringLiteral("cross-promo-scan"); }
    void update() override;
    bool isApplicationInstalled() const override;
    QUrl applicationURL() const override;
    QUrl applicationAppStoreURL() const override;
    void willOpenApplication() override;
    void willInstallApplication() override;
};

class KRiPadTonebridgeCrossPromoViewController : public KRTonebridgeCrossPromoViewController
{
    Q_OBJECT

public:
    using KRTonebridgeCrossPromoViewController::KRTonebridgeCrossPromoViewController;
    void viewDidLoad() override;

protected:
    QColor textColor() const override;
};

namespace KRCrossPromoPanels {
// The store address kept in the setting; empty when unset or not an address.
QUrl storeAddressSetting(const QString &key);
// The tablet look of the companion-app panels.
void styleTabletCompanionPanel(KRCrossPromoViewController *panel);
} // namespace KRCrossPromoPanels
