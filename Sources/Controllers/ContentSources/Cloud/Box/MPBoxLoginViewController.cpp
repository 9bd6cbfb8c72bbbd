/*
 * Runs the screen shown while a Box sign-in is under way: a white view, a cancel button and a
 * progress overlay. The buttons are set up again at each appearance, and cancelling only calls the
 * handler given by the owner. The overlay is made on the first showProgress() and reused after
 * that, while m_progressShown records whether it is up.
 */
#include "MPBoxLoginViewController.h"

#include "Sources/ui/KRViewController.h"
#include "Sources/ui/MPProgressViewController.h"
#include "Sources/ui/MPUIBuilder.h"
#include "Sources/ui/ViewControllerUIAdditions.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"

MPBoxLoginViewController::MPBoxLoginViewController()
{
    setTitle(QStringLiteral("Box"));
}

MPBoxLoginViewController::~MPBoxLoginViewController()
{
    // Takes down an overlay that may still be showing when the screen goes away.
    if (m_progressViewController)
        m_progressViewController->dismiss();
}

void MPBoxLoginViewController::loadView()
{
    platform::ui::ViewController::loadView();
    view()->setBackgroundColor(Qt::white);
    view()->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
}

void MPBoxLoginViewController::viewWillAppear(bool animated)
{
    platform::ui::ViewController::viewWillAppear(animated);
    KRBaseControllerAppearance::setupNavigationBar(this);
    std::shared_ptr<platform::ui::BarButtonItem> cancelButton = std::make_shared<platform::ui::BarButtonItem>(
        platform::localizedString(QStringLiteral("cCancel")), platform::ui::BarButtonItem::Style::Bordered,
        [this](platform::ui::BarButtonItem *) { cancel(); });
    // The builder may hand back another button than the one passed in, so its result is what goes
    // into the bar. Without a builder the plain bordered button is used.
    if (const auto builder = ViewControllerUIAdditions::UIBuilder(this))
        cancelButton = builder->setupNavigationBarButtonItem(cancelButton, MPUIBuilder::PositionLeft);
    navigationItem()->setLeftBarButtonItem(cancelButton);
    navigationItem()->setRightBarButtonItem(nullptr);
}

void MPBoxLoginViewController::cancel()
{
    // Does not close the screen itself; with no handler set, the button does nothing.
    if (m_cancelHandler)
        m_cancelHandler();
}

void MPBoxLoginViewController::showProgress()
{
    if (!m_progressViewController) {
        m_progressViewController = std::make_shared<MPProgressViewController>(2);
        m_progressViewController->view()->setBackgroundColor(Qt::white);
        m_progressViewController->setMessage(platform::localizedString(QStringLiteral("cLoadingEllipsis")));
    }
    m_progressViewController->showInView(view());
    m_progressShown = true;
}

void MPBoxLoginViewController::dismissProgress()
{
    // May be called before any showProgress(): the flag is cleared all the same.
    if (m_progressViewController)
        m_progressViewController->dismiss();
    m_progressShown = false;
}

unsigned MPBoxLoginViewController::supportedInterfaceOrientations() const
{
    return platform::Device::current().userInterfaceIdiom() == platform::Device::UserInterfaceIdiom::Pad ? 30u : 2u;
}
