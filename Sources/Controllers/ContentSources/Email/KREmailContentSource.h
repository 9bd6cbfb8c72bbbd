#pragma once

#include "KREmailClientsManager.h"

#include "Sources/shell/KRContentSourceBase.h"

#include <QtCore/QPointer>

class KRActivityViewController;
class KRColumnViewController;
class KRContentSourceTableViewCell;

// "Email" on the home screens: the accounts holder, on tablets inside the column navigation or,
// before the first account, in a form sheet. Owns the clients manager while its screen is in use.
class KREmailContentSource : public KRContentSourceBase, public KREmailClientsManagerDelegate
{
public:
    static inline const QString SourceName = QStringLiteral("Email");
    static inline const QString CellIdentifier = QStringLiteral("kKREmailContentSourceCellIdentifier");

    KREmailContentSource();
    ~KREmailContentSource() override;

    QString name() const override { return SourceName; }
    QString title() const override;
    QImage icon() const override;
    QImage homeScreenIcon() const override;
    QImage homeScreenIconHighlighted() const override;
    double weight() const override { return 3; }
    platform::ui::TableViewCell *contentCell() override;
    std::shared_ptr<platform::ui::ViewController> contentViewController() override;
    bool isContentViewControllerModal() const override;
    void contentSourceDidDismiss() override;

    KREmailAccountsManager &emailAccountsManager() const;
    // Made on first use; dropped when the source is dismissed.
    const std::shared_ptr<KREmailClientsManager> &emailClientsManager();
    const std::shared_ptr<KRColumnViewController> &navigationController();
    // The tablet's confirmation of an added account.
    void showCompletitionViewMessage(const QString &accountDescription);
    KRActivityViewController *completionViewController() const { return m_completionViewController.get(); }

    void emailClientsManagerDidAddEmailClient(KREmailClientsManager *, const KREmailClientPtr &client) override;

private:
    std::shared_ptr<KREmailClientsManager> m_emailClientsManager;
    std::shared_ptr<KRColumnViewController> m_navigationController;
    std::shared_ptr<KRActivityViewController> m_completionViewController;
    QPointer<KRContentSourceTableViewCell> m_contentCell;
};
