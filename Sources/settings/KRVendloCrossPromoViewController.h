#pragma once

#include "KRCrossPromoViewController.h"

// The supplies app panel: shown when the printer is low on ink or misses a cartridge.
class KRVendloCrossPromoViewController : public KRCrossPromoViewController
{
    Q_OBJECT

public:
    static inline const QString AppStoreURLKey = QStringLiteral("KRVendloAppStoreURL");

    // Null for a monitor of another kind.
    static std::shared_ptr<KRVendloCrossPromoViewController> create(const KRCrossPromoMonitorPtr &monitor);
    explicit KRVendloCrossPromoViewController(const KRCrossPromoMonitorPtr &monitor);

    void viewWillAppear(bool animated) override;
    // "vendlo://view_printer_supplies?" with the printer's model number and name, service name and
    // serial number; a pair only for a value that is not empty.
    QUrl applicationURL() const override;

protected:
    QString titleText() const override { return m_titleText; }
    QString subTitleText() const override;
    QString imageName() const override { return QStringLiteral("cross-promo-ink"); }
    QRectF subImageRect() const override { return QRectF(42, 155, 170, 125); }
    void update() override;
    bool isApplicationInstalled() const override;
    QUrl applicationAppStoreURL() const override;
    void willOpenApplication() override;
    void willInstallApplication() override;

private:
    // Chosen once, when the panel is made.
    QString m_titleText;
};

class KRiPadVendloCrossPromoViewController : public KRVendloCrossPromoViewController
{
    Q_OBJECT

public:
    using KRVendloCrossPromoViewController::KRVendloCrossPromoViewController;
    void viewDidLoad() override;

protected:
    QColor textColor() const override;
};
