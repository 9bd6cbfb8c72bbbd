/*
 * Offers e-mail as a content source: its menu cell and icons, and the screen that opens on the
 * current device. The clients manager is made on first need and shared by the screens built here,
 * with the source as its delegate, so that a new account brings a confirmation and, on a tablet,
 * the account columns. Dismissal lets go of the manager and the columns, and the next opening
 * makes new ones.
 */
#include "KREmailContentSource.h"

#include "KREmailAccountsHolderController.h"

#include "Sources/shell/KRContentSourcesRegistry.h"
#include "Sources/ui/KRActivityViewController.h"
#include "Sources/ui/KRColumnHolderViewController.h"
#include "Sources/ui/KRColumnViewController.h"
#include "Sources/ui/KRContentSourceTableViewCell.h"
#include "Sources/ui/KRGroupedTableViewUIBuilder.h"
#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "platform/Bundle.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

// Being a namespace-scope object, it is constructed during static initialisation, with no call
// needed elsewhere.
const KRContentSourceRegistrar<KREmailContentSource> kEmailContentSourceRegistrar(
    QStringLiteral("KREmailContentSource"));

// Every opening registers the holder's builder for the device idiom it shows on.
void registerEmailHolderBuilder(std::shared_ptr<MPUIBuilder> builder)
{
    // The builder is set for the holder's class, not for one holder, so openings that need
    // different builders must set theirs anew.
    MPUIManager::sharedManager().setUIBuilder(std::move(builder), &KREmailAccountsHolderController::staticMetaObject);
}

QString emailAddedMessage(const QString &accountDescription)
{
    return platform::localizedString(QStringLiteral("cEmailAddedSuccesfully")).arg(accountDescription);
}

} // namespace

KREmailContentSource::KREmailContentSource() = default;

KREmailContentSource::~KREmailContentSource()
{
    // The manager is shared with screens that may outlive the source, so it must not keep a
    // pointer to it. There is none if no screen was opened or after a dismissal.
    if (m_emailClientsManager)
        m_emailClientsManager->removeDelegate(this);
    // A table that shows the cell owns it; one never shown goes with the source.
    if (m_contentCell && !m_contentCell->parent())
        delete m_contentCell.data();
}

QString KREmailContentSource::title() const
{
    return platform::localizedString(QStringLiteral("cEmail"));
}

QImage KREmailContentSource::icon() const
{
    return KRUIBuilder::image(QStringLiteral("Main_menu_mail_icon"));
}

QImage KREmailContentSource::homeScreenIcon() const
{
    return KRUIBuilder::image(QStringLiteral("Homescreen-button-email-normal"));
}

QImage KREmailContentSource::homeScreenIconHighlighted() const
{
    return KRUIBuilder::image(QStringLiteral("Homescreen-button-email-pressed"));
}

platform::ui::TableViewCell *KREmailContentSource::contentCell()
{
    // The title and images are set just when the cell is built; later calls return the same cell
    // while it exists.
    if (!m_contentCell) {
        m_contentCell = new KRContentSourceTableViewCell(platform::ui::TableViewCell::Style::Default, CellIdentifier);
        m_contentCell->imageView()->setImage(KRUIBuilder::image(QStringLiteral("Main_menu_mail_icon")));
        m_contentCell->imageView()->setHighlightedImage(KRUIBuilder::image(QStringLiteral("Main_menu_mail_icon_pressed")));
        m_contentCell->textLabel()->setText(title());
    }
    return m_contentCell;
}

KREmailAccountsManager &KREmailContentSource::emailAccountsManager() const
{
    return KREmailAccountsManager::sharedEmailAccountsManager();
}

// Returns a reference to the member, which contentSourceDidDismiss empties: copy the pointer to
// keep the manager beyond that.
const std::shared_ptr<KREmailClientsManager> &KREmailContentSource::emailClientsManager()
{
    if (!m_emailClientsManager) {
        m_emailClientsManager = KREmailClientsManager::create(&emailAccountsManager());
        m_emailClientsManager->addDelegate(this);
    }
    return m_emailClientsManager;
}

// The columns are kept until dismissal, so opening the source and adding an account present the
// same screens.
const std::shared_ptr<KRColumnViewController> &KREmailContentSource::navigationController()
{
    if (!m_navigationController) {
        auto holder = std::make_shared<KREmailAccountsHolderController>(emailClientsManager());
        m_navigationController
            = std::make_shared<KRColumnViewController>(std::make_shared<KRColumnHolderViewController>(holder));
    }
    return m_navigationController;
}

// A phone gets a new holder at each opening. A tablet with accounts gets the kept columns; without
// accounts it gets a form sheet whose holder has browsing off and closes once an account is added.
std::shared_ptr<platform::ui::ViewController> KREmailContentSource::contentViewController()
{
    KRContentSource::setupGANCustomVariables(this);
    if (!MPUIBuilder::isTablet()) {
        auto holder = std::make_shared<KREmailAccountsHolderController>(emailClientsManager());
        registerEmailHolderBuilder(KRUIBuilder::initForDeviceIdiom<KRGroupedTableViewUIBuilder>(0));
        return holder;
    }
    if (!emailAccountsManager().emailAccounts().isEmpty()) {
        registerEmailHolderBuilder(KRUIBuilder::initForDeviceIdiom<KRGroupedTableViewUIBuilder>(1));
        return navigationController();
    }
    auto holder = std::make_shared<KREmailAccountsHolderController>(emailClientsManager());
    holder->setAllowBrowsing(false);
    holder->setShouldCloseOnEmailClientAdding(true);
    registerEmailHolderBuilder(KRUIBuilder::initForDeviceIdiom<KRUIBuilder>(1));
    auto sheet = std::make_shared<KRNavigationController>(holder);
    sheet->setModalPresentationStyle(platform::ui::ViewController::ModalPresentationStyle::FormSheet);
    return sheet;
}

// Uses the same test as contentViewController, and the two must stay in step. The answer changes
// with the accounts: true on a tablet with none, false as soon as one is added.
bool KREmailContentSource::isContentViewControllerModal() const
{
    return MPUIBuilder::isTablet() && emailAccountsManager().emailAccounts().isEmpty();
}

// The delegate is removed before the pointer is dropped; otherwise a manager kept alive by a
// screen would go on notifying this source.
void KREmailContentSource::contentSourceDidDismiss()
{
    if (m_emailClientsManager)
        m_emailClientsManager->removeDelegate(this);
    // Screens still holding the manager keep it alive until they go; the next opening starts afresh.
    m_emailClientsManager.reset();
    m_navigationController.reset();
}

void KREmailContentSource::showCompletitionViewMessage(const QString &accountDescription)
{
    // Held in a member because the message stays up after this method returns; a further message
    // replaces the held one.
    m_completionViewController = std::make_shared<KRActivityViewController>();
    m_completionViewController->setMessage(emailAddedMessage(accountDescription));
    m_completionViewController->show();
    m_completionViewController->dismissAfterTimeInterval(KRActivityViewController::CompletionDisplaySeconds);
}

// A missing client or account gives an empty description, and the confirmation is still shown. On
// a tablet the columns are built here if need be, around the same manager that the add-account
// sheet uses, so they include the new client.
void KREmailContentSource::emailClientsManagerDidAddEmailClient(KREmailClientsManager *, const KREmailClientPtr &client)
{
    const KREmailAccountBasePtr account = client ? client->emailAccount() : nullptr;
    const QString description = account ? account->accountDescription() : QString();
    if (!MPUIBuilder::isTablet()) {
        KRActivityViewController::showCompletitionViewWithMessage(emailAddedMessage(description));
        return;
    }
    // The user lands in the accounts list of the column navigation.
    notifyWantToPresentViewController(navigationController());
    // Comes after the request to present the columns, so that the message follows the change of
    // screen.
    showCompletitionViewMessage(description);
}
