#pragma once

#include "Sources/ui/KRTableViewController.h"

#include <QtCore/QUrl>
#include <QtGui/QImage>

#include <memory>

// A companion application: opened when installed, else its store page.
class KRTuneYourAppItem
{
public:
    virtual ~KRTuneYourAppItem() = default;

    virtual QString text() const { return {}; }
    virtual QImage icon() const { return {}; }
    virtual QUrl appScheme() const { return {}; }
    virtual QUrl appStoreURL() const { return {}; }
    virtual QString appStoreId() const { return {}; }
    virtual void willOpenApp() { }
    virtual void willOpenAppStoreURL() { }

    // The application when the system can open its scheme, else the store address.
    void openItem();
};

// The printer-control application, whose scanning page is its scheme's address.
class KRTonebridgeTuneYourAppItem : public KRTuneYourAppItem
{
public:
    static const QString appStoreURLKey;

    QString text() const override;
    QImage icon() const override;
    QUrl appScheme() const override { return QUrl(QStringLiteral("devivivi://source/scan")); }
    QUrl appStoreURL() const override;
    void willOpenApp() override;
    void willOpenAppStoreURL() override;
};

// The supplies application.
class KRRefillaTuneYourAppItem : public KRTuneYourAppItem
{
public:
    static const QString appStoreURLKey;

    // The supplies page for a printer; empty values leave their pair out.
    static QUrl suppliesURL(const QString &productNumber, const QString &makeAndModelName, const QString &bonjourName,
        const QString &serialNumber);

    QString text() const override;
    QImage icon() const override;
    QUrl appScheme() const override { return QUrl(QStringLiteral("vendlo://")); }
    QUrl appStoreURL() const override;
    void willOpenApp() override;
    void willOpenAppStoreURL() override;
};

// The companion-application list of the tablet home.
class KRTuneYourAppController : public KRTableViewController
{
    Q_OBJECT

public:
    static const QString cellReuseIdentifier;

    KRTuneYourAppController();
    const QList<std::shared_ptr<KRTuneYourAppItem>> &apps();

    void viewWillAppear(bool animated) override;
    int numberOfRowsInSection(platform::ui::TableView *tableView, int section) override;
    platform::ui::TableViewCell *cellForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    std::optional<qreal> heightForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;

private:
    void setupCell(platform::ui::TableViewCell *cell, int row);

    std::optional<QList<std::shared_ptr<KRTuneYourAppItem>>> m_apps;
};
