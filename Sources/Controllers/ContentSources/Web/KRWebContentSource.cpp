/*
 * Offers the browser on the home screen and decides whether it opens directly or behind a PIN
 * screen. contentViewController checks the access state and returns either the browser or the PIN
 * screen in a form sheet. An accepted PIN comes back through pinViewControllerDidValidatePin,
 * which records the grant and asks for the browser to be presented. Dismissal withdraws the grant,
 * and so does a lock change that makes the passcode required; those changes arrive through the
 * listener methods.
 */
#include "KRWebContentSource.h"

#include "KRWebViewController.h"

#include "Sources/shell/KRContentSourcesRegistry.h"
#include "Sources/ui/KRColumnViewController.h"
#include "Sources/ui/KRContentSourceTableViewCell.h"
#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/KRUIBuilder.h"

#include "platform/Bundle.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

const KRContentSourceRegistrar<KRWebContentSource> kWebContentSourceRegistrar(QStringLiteral("KRWebContentSource"));

} // namespace

KRWebContentSource::KRWebContentSource()
{
    // The listener calls bring only later changes, so the present state is read once here.
    KRWebRestrictions::current().addListener(this);
    m_restrictionsEnabled = KRWebRestrictions::current().isWebPasscodeRequired();
}

KRWebContentSource::~KRWebContentSource()
{
    // Removed first, so that no restriction change is sent to a source that is going away.
    KRWebRestrictions::current().removeListener(this);
    // A table that shows the cell owns it; one never shown goes with the source.
    if (m_contentCell && !m_contentCell->parent())
        delete m_contentCell.data();
}

QString KRWebContentSource::title() const
{
    return platform::localizedString(QStringLiteral("cWeb"));
}

QImage KRWebContentSource::icon() const
{
    return KRUIBuilder::image(QStringLiteral("Main_menu_web_icon"));
}

QImage KRWebContentSource::homeScreenIcon() const
{
    return KRUIBuilder::image(QStringLiteral("Homescreen-button-web-normal"));
}

QImage KRWebContentSource::homeScreenIconHighlighted() const
{
    return KRUIBuilder::image(QStringLiteral("Homescreen-button-web-pressed"));
}

platform::ui::TableViewCell *KRWebContentSource::contentCell()
{
    // One cell for as long as it lives: the home screen asks more than once.
    if (!m_contentCell) {
        // m_contentCell becomes null by itself when its table deletes the cell, and the next call
        // then builds a new one.
        m_contentCell = new KRContentSourceTableViewCell(QStringLiteral("kKRWebContentSourceCellIdentifier"));
        m_contentCell->imageView()->setImage(KRUIBuilder::image(QStringLiteral("Main_menu_web_icon")));
        m_contentCell->imageView()->setHighlightedImage(
            KRUIBuilder::image(QStringLiteral("Main_menu_web_icon_pressed")));
        m_contentCell->textLabel()->setText(title());
    }
    return m_contentCell;
}

// The shared accepted state matters only on a tablet with the restriction on and no grant yet; in
// the other cases this source asks for no PIN.
bool KRWebContentSource::isAccessGranted() const
{
    if (!m_restrictionsEnabled || m_accessGranted || !MPUIBuilder::isTablet())
        return true;
    return KRWebRestrictions::current().isWebPasscodeAccepted();
}

std::shared_ptr<KRColumnViewController> KRWebContentSource::navigationWebViewController()
{
    return std::make_shared<KRColumnViewController>(webViewController());
}

std::shared_ptr<KRWebViewController> KRWebContentSource::webViewController()
{
    return std::make_shared<KRWebViewController>();
}

std::shared_ptr<platform::ui::ViewController> KRWebContentSource::contentViewController()
{
    KRContentSource::setupGANCustomVariables(this);
    const bool tablet = MPUIBuilder::isTablet();
    if (isAccessGranted()) {
        m_restrictionsViewController.reset();
        // Remembered here, so later calls no longer depend on the shared accepted state until the
        // grant is withdrawn.
        m_accessGranted = true;
        if (tablet)
            return navigationWebViewController();
        return webViewController();
    }
    // The screen is kept in a member because it must outlive this call; its callback refers back
    // to this source.
    m_restrictionsViewController
        = KRWebRestrictions::current().makeStandalonePinScreen([this] { pinViewControllerDidValidatePin(); });
    if (!m_restrictionsViewController)
        return tablet ? std::static_pointer_cast<platform::ui::ViewController>(navigationWebViewController())
                      : webViewController();
    auto navigation = std::make_shared<KRNavigationController>(m_restrictionsViewController->viewController());
    navigation->setModalPresentationStyle(platform::ui::ViewController::ModalPresentationStyle::FormSheet);
    return navigation;
}

void KRWebContentSource::pinViewControllerDidValidatePin()
{
    // Moved out first, so restrictionsViewController() already answers null while the screen
    // closes.
    if (auto screen = std::move(m_restrictionsViewController))
        screen->close();
    // The grant is recorded before the browser is announced, so that
    // isContentViewControllerModal() already answers false when the presenter asks.
    m_accessGranted = true;
    setWebAreaPasscodeAccepted(true);
    if (MPUIBuilder::isTablet())
        notifyWantToPresentViewController(navigationWebViewController());
    else
        notifyWantToPresentViewController(webViewController());
}

void KRWebContentSource::contentSourceDidDismiss()
{
    // Access lasts for one visit: with the restriction on, the next opening on a tablet asks for
    // the PIN again.
    m_accessGranted = false;
    setWebAreaPasscodeAccepted(false);
    KRContentSource::contentSourceDidDismiss();
}

void KRWebContentSource::setWebAreaPasscodeAccepted(bool accepted)
{
    KRWebRestrictions::current().setWebPasscodeAccepted(accepted);
}

void KRWebContentSource::webRestrictionsDidChangeWebArea(bool passcodeRequired)
{
    // A repeated notice with the same value must not cost the user a grant already given.
    if (passcodeRequired == m_restrictionsEnabled)
        return;
    m_restrictionsEnabled = passcodeRequired;
    // If the requirement changes from false to true, an open grant ends. The shared accepted state
    // is cleared below for a change in either direction.
    if (m_restrictionsEnabled)
        m_accessGranted = false;
    setWebAreaPasscodeAccepted(false);
}

void KRWebContentSource::webRestrictionsDidEnable(bool enabled)
{
    if (!enabled) {
        // Only the requirement is lifted here; isAccessGranted() then answers true without looking
        // at the grant.
        m_restrictionsEnabled = false;
        return;
    }
    // The area may already require the passcode when the lock comes on: read it again, so that
    // the browser does not open unguarded.
    webRestrictionsDidChangeWebArea(KRWebRestrictions::current().isWebPasscodeRequired());
}
