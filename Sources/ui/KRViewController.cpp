#include "KRViewController.h"

#include "MPUIManager.h"

#include "platform/Device.h"
#include "platform/ui/NavigationController.h"

namespace {
constexpr unsigned kAllOrientations = 30;
constexpr unsigned kPortrait = 2;
} // namespace

KRViewController::KRViewController() = default;

KRViewController::~KRViewController()
{
    if (isViewLoaded())
        if (auto *root = qobject_cast<KRView *>(view()))
            if (root->delegate() == this)
                root->setDelegate(nullptr);
}

void KRViewController::loadView()
{
    auto *root = new KRView(QRectF(QPointF(), platform::Device::current().mainScreenSize()));
    root->setBackgroundColor(Qt::white);
    root->setDelegate(this);
    setView(root);
}

void KRViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    if (auto builder = UIBuilder(this))
        builder->setupHolderView(view());
}

void KRViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    if (auto builder = UIBuilder(this))
        if (platform::ui::NavigationController *navigation = navigationController())
            builder->setupNavigationBar(navigation->navigationBar());
    layoutViews();
    m_viewAppearanceState[KRViewWillAppear] = true;
    m_viewAppearanceState[KRViewWillDisappear] = false;
}

void KRViewController::viewDidAppear(bool animated)
{
    if (auto builder = UIBuilder(this))
        if (platform::ui::NavigationController *navigation = navigationController())
            builder->setupNavigationBar(navigation->navigationBar());
    // Runs once: the handler is cleared before it runs, so it may set a new one.
    if (auto handler = std::exchange(m_completionBlockOnDidAppear, nullptr))
        handler();
    ViewController::viewDidAppear(animated);
    m_viewAppearanceState[KRViewDidAppear] = true;
    m_viewAppearanceState[KRViewDidDisappear] = false;
}

void KRViewController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    m_viewAppearanceState[KRViewWillDisappear] = true;
    m_viewAppearanceState[KRViewWillAppear] = false;
}

void KRViewController::viewDidDisappear(bool animated)
{
    if (auto handler = std::exchange(m_completionBlockOnDidDisappear, nullptr))
        handler();
    ViewController::viewDidDisappear(animated);
    m_viewAppearanceState[KRViewDidDisappear] = true;
    m_viewAppearanceState[KRViewDidAppear] = false;
}

unsigned KRViewController::supportedInterfaceOrientations() const
{
    return MPUIBuilder::isTablet() ? kAllOrientations : kPortrait;
}

bool KRViewController::shouldAutorotate() const
{
    return MPUIBuilder::isTablet();
}

KRNavigationItem *KRViewController::customNavigationItem()
{
    if (!m_customNavigationItem)
        m_customNavigationItem = std::make_unique<KRNavigationItem>(title());
    return m_customNavigationItem.get();
}

void KRViewController::layoutSubviews(KRView *)
{
    layoutViews();
}
