#pragma once

#include "KRCloudAccountsHolderController.h"
#include "KRCloudAccountsManager.h"
#include "KRStorageViewControllerPresentation.h"

#include "Sources/shell/KRContentSourceBase.h"

#include "platform/ui/NavigationController.h"

#include <QtCore/QPointer>

#include <vector>

class KRColumnViewController;
class KRContentSourceTableViewCell;

// "Cloud" among the places the user prints from: the accounts holder as its screen, the
// presentation of every folder browser, and the owner of the one accounts manager.
class KRCloudContentSource : public KRContentSourceBase,
                             public KRCloudAccountsHolderControllerDelegate,
                             public KRStorageViewControllerPresentation,
                             public platform::ui::NavigationControllerDelegate
{
public:
    static inline const QString SourceName = QStringLiteral("Cloud");
    static inline const QString CellIdentifier = QStringLiteral("kKRCloudContentSourceCellIdentifier");

    KRCloudContentSource() = default;
    ~KRCloudContentSource() override;

    static const std::shared_ptr<KRCloudAccountsManager> &defaultCloudAccountsManager();
    // Signs every account out (reset of application data).
    static void resetData();

    const std::shared_ptr<KRCloudAccountsManager> &cloudAccountsManager() const
    {
        return defaultCloudAccountsManager();
    }

    QString name() const override { return SourceName; }
    QString title() const override;
    QImage icon() const override;
    QImage homeScreenIcon() const override;
    QImage homeScreenIconHighlighted() const override;
    platform::ui::TableViewCell *contentCell() override;
    double weight() const override { return 4; }
    std::shared_ptr<platform::ui::ViewController> contentViewController() override;
    bool isContentViewControllerModal() const override;
    void contentSourceDidDismiss() override;

    const std::shared_ptr<KRColumnViewController> &navigationController();

    void presentController(
        const std::shared_ptr<platform::ui::ViewController> &controller, platform::ui::ViewController *parent) override;
    void presentPreviewController(
        const std::shared_ptr<platform::ui::ViewController> &controller, platform::ui::ViewController *parent) override;

    void cloudAccountsHolderControllerDidConfigureAccount(
        KRCloudAccountsHolderController *holder, const std::shared_ptr<MPAccount> &account) override;
    std::optional<bool> cloudAccountsHolderControllerWantToPresentStorageController(
        KRCloudAccountsHolderController *holder,
        const std::shared_ptr<platform::ui::ViewController> &controller) override;

    // The add-account sheet: each screen styles the bar and sets up its back button before it shows.
    void navigationControllerWillShowViewController(
        platform::ui::NavigationController *navigation, platform::ui::ViewController *shown, bool animated) override;
    void navigationControllerDidShowViewController(
        platform::ui::NavigationController *navigation, platform::ui::ViewController *shown, bool animated) override;

private:
    std::shared_ptr<KRCloudAccountsHolderController> makeHolder();
    static KRCloudAccountsHolderController *homeScreenColumnHolder();

    std::shared_ptr<platform::ui::ViewController> m_contentViewController;
    std::shared_ptr<KRColumnViewController> m_navigationController;
    // Not owned: a holder lives as long as the screens showing it.
    std::vector<std::weak_ptr<KRCloudAccountsHolderController>> m_holders;
    QPointer<KRContentSourceTableViewCell> m_contentCell;
    std::weak_ptr<platform::ui::NavigationController> m_sheet;
};
