/*
 * Shows the promotion panel of a monitor and carries out its button. Panel factories are
 * registered by monitor class name and device kind, and controllerForMonitor picks the one that
 * fits; this has to happen after registration. The button either opens the installed application,
 * which waits until performPendingActionWithCompletion is called, or goes straight to the store
 * page. The views exist only after viewDidLoad, so the title and the enabled state are kept in
 * members and applied there. Layout differs between phone and tablet and hides the button while
 * the pending message is shown.
 */
#include "KRCrossPromoViewController.h"

#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/MPUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "platform/Application.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/Dispatch.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QtCore/QHash>

#include <cmath>

namespace {

struct CrossPromoPanelEntry
{
    KRCrossPromoViewController::Factory factory;
    KRCrossPromoViewController::Devices devices;
};

// Built on first use, so panels can register during static initialisation whatever the order of
// the source files. It has no lock of its own.
QHash<QString, QList<CrossPromoPanelEntry>> &crossPromoPanelRegistry()
{
    static QHash<QString, QList<CrossPromoPanelEntry>> registry;
    return registry;
}

bool crossPromoIsTablet()
{
    return platform::Device::current().userInterfaceIdiom() == platform::Device::UserInterfaceIdiom::Pad;
}

bool crossPromoEntryFits(KRCrossPromoViewController::Devices devices)
{
    switch (devices) {
    case KRCrossPromoViewController::Devices::Every:
        return true;
    case KRCrossPromoViewController::Devices::PhoneOnly:
        return !crossPromoIsTablet();
    case KRCrossPromoViewController::Devices::TabletOnly:
        return crossPromoIsTablet();
    }
    // Reached only for a value outside the cases above, which then fits no device.
    return false;
}

// A tablet panel is a wide strip: its picture is drawn for it under the same name with "~ipad".
QImage crossPromoImageNamed(const QString &name, bool tablet)
{
    if (name.isEmpty())
        return {};
    if (tablet) {
        const QImage wide = platform::NamedImageCache::imageNamed(name + QStringLiteral("~ipad"));
        // Without a wide picture the tablet falls back to the common one.
        if (!wide.isNull())
            return wide;
    }
    return platform::NamedImageCache::imageNamed(name);
}

QSizeF crossPromoFittedSize(platform::ui::View *view, qreal width)
{
    // The height is left open, so the result is the full height the wrapped text needs at this
    // width.
    return view->sizeThatFits(QSizeF(width, std::numeric_limits<qreal>::max()));
}

} // namespace

KRCrossPromoViewController::KRCrossPromoViewController(const KRCrossPromoMonitorPtr &monitor)
    : m_monitor(monitor)
{
    // The monitor is told of a bare pointer, which the destructor takes back. The panel shares
    // ownership of the monitor, so it stays valid even after the manager has dropped its own
    // monitors.
    if (m_monitor)
        m_monitor->addDelegate(this);
}

KRCrossPromoViewController::~KRCrossPromoViewController()
{
    if (m_monitor)
        m_monitor->removeDelegate(this);
}

void KRCrossPromoViewController::registerViewController(Factory factory, const QString &monitorClassName, Devices devices)
{
    if (!factory || monitorClassName.isEmpty())
        return;
    QList<CrossPromoPanelEntry> &entries = crossPromoPanelRegistry()[monitorClassName];
    // At most one panel is kept per monitor class and device kind: registering again replaces the
    // earlier one.
    entries.removeIf([devices](const CrossPromoPanelEntry &entry) { return entry.devices == devices; });
    entries.append({std::move(factory), devices});
}

KRCrossPromoViewControllerPtr KRCrossPromoViewController::controllerForMonitor(const KRCrossPromoMonitorPtr &monitor)
{
    if (!monitor)
        return nullptr;
    // A copy of the list: chosen points into it, so it must live until the factory has been
    // called.
    const auto entries = crossPromoPanelRegistry().value(monitor->monitorClassName());
    const CrossPromoPanelEntry *chosen = nullptr;
    for (const CrossPromoPanelEntry &entry : entries) {
        if (!crossPromoEntryFits(entry.devices))
            continue;
        // A device-specific panel replaces the one for every device.
        if (!chosen || chosen->devices == Devices::Every || entry.devices != Devices::Every)
            chosen = &entry;
    }
    return chosen ? chosen->factory(monitor) : nullptr;
}

void KRCrossPromoViewController::prepareBackgroundImageForMonitor(const KRCrossPromoMonitorPtr &monitor)
{
    // A panel is built here only to learn the name of its picture; its view is not loaded.
    const KRCrossPromoViewControllerPtr panel = controllerForMonitor(monitor);
    if (!panel)
        return;
    const QString name = panel->imageName();
    if (name.isEmpty())
        return;
    // The device is asked on the calling thread and the task gets only plain values, so it does
    // not depend on the panel. The returned picture is dropped; newBackgroundImage later asks
    // NamedImageCache for the same name.
    platform::Dispatch::async([name, tablet = crossPromoIsTablet()] { crossPromoImageNamed(name, tablet); });
}

void KRCrossPromoViewController::setAvailable(bool available)
{
    // Kept as well as applied, because viewDidLoad may not have made the button yet.
    m_available = available;
    if (m_actionButton)
        m_actionButton->setEnabled(available);
}

bool KRCrossPromoViewController::shouldCloseAppForAction() const
{
    // The same test as the first branch of performPendingActionWithCompletion, and the two must
    // stay in step: true means that the action leaves for another application.
    return isApplicationInstalled() && !applicationURL().isEmpty();
}

void KRCrossPromoViewController::action()
{
    m_hasPendingAction = true;
    if (isApplicationInstalled()) {
        // Nothing is opened yet: the message takes the button's place, and the application opens
        // when performPendingActionWithCompletion is called.
        setupPendingMessage();
        return;
    }
    performPendingActionWithCompletion({});
}

void KRCrossPromoViewController::performPendingActionWithCompletion(std::function<void()> completion)
{
    // Replaces a block that has not run yet; the replaced one is dropped.
    m_completionHandler = std::move(completion);
    if (isApplicationInstalled() && !applicationURL().isEmpty()) {
        m_hasPendingAction = false;
        willOpenApplication();
        platform::ui::Application::shared().openURL(applicationURL());
        // The member is emptied before the block runs, so a block that calls back into the panel
        // can store a new one without running twice.
        if (auto block = std::exchange(m_completionHandler, {}))
            block();
        return;
    }
    if (!applicationAppStoreURL().isEmpty()) {
        // The block given last runs when the page already open is done with.
        if (m_storePageShown)
            return;
        willInstallApplication();
        m_storePageShown = true;
        // Keeps the panel alive until storePageDidFinish, even if its owner lets go meanwhile.
        // This needs a panel held by a shared_ptr, so factories must create it that way.
        m_selfWhileStorePageShown = shared_from_this();
        // The page opens in the desktop's browser, beside the application: once handed over it
        // has been shown, and nothing tells when the person is done with it.
        platform::ui::Application::shared().openURL(applicationAppStoreURL());
        storePageDidFinish();
        return;
    }
    // With neither an application nor a store page to open, the block still runs, so the caller is
    // not left waiting.
    if (auto block = std::exchange(m_completionHandler, {}))
        block();
}

void KRCrossPromoViewController::storePageDidFinish()
{
    // Both flags are cleared before the block runs, so the block may begin a new action.
    m_hasPendingAction = false;
    m_storePageShown = false;
    update();
    if (auto block = std::exchange(m_completionHandler, {}))
        block();
    // Last: this may release the panel.
    auto self = std::exchange(m_selfWhileStorePageShown, {});
}

void KRCrossPromoViewController::setActionButtonTitle(const QString &title)
{
    if (title == m_actionButtonTitle)
        return;
    m_actionButtonTitle = title;
    if (m_actionButton) {
        m_actionButton->setTitle(title, platform::ui::Control::Normal);
        // The button's width follows its title, so a new title needs a new layout.
        layoutViews();
    }
}

QString KRCrossPromoViewController::installButtonTitle() const
{
    return platform::localizedString(isApplicationInstalled() ? QStringLiteral("cOpen") : QStringLiteral("cInstall"));
}

void KRCrossPromoViewController::crossPromoMonitorDidUpdate(KRCrossPromoMonitor *)
{
    update();
}

QColor KRCrossPromoViewController::textColor() const
{
    return QColor::fromRgbF(0.2f, 0.2f, 0.2f, 1.0f);
}

QImage KRCrossPromoViewController::newBackgroundImage() const
{
    return crossPromoImageNamed(imageName(), crossPromoIsTablet());
}

void KRCrossPromoViewController::viewDidLoad()
{
    // The base class goes first; the views below are added to the view it has set up.
    KRViewController::viewDidLoad();
    const auto builder = UIBuilderOrPlain(this);
    // Both labels wrap without a line limit, because the layout measures their height for a given
    // width.
    const auto setupLabel = [&](platform::ui::Label *label, const QFont &font, const QString &text) {
        label->setTextColor(textColor());
        label->setFont(font);
        label->setTextAlignment(platform::ui::TextAlignment::Center);
        label->setNumberOfLines(0);
        label->setLineBreakMode(platform::ui::LineBreakMode::WordWrap);
        label->setBackgroundColor(Qt::transparent);
        label->setText(text);
        view()->addSubview(label);
    };
    m_titleLabel = new platform::ui::Label;
    setupLabel(m_titleLabel, builder->boldDefaultFontOfSize(16), titleText());
    m_subTitleLabel = new platform::ui::Label;
    setupLabel(m_subTitleLabel, builder->defaultFontOfSize(16), subTitleText());

    m_imageView = new platform::ui::ImageView;
    m_imageView->setAutoresizingMask(platform::ui::FlexibleTopMargin);
    m_imageView->setImage(newBackgroundImage());
    view()->addSubview(m_imageView);

    m_actionButton = new platform::ui::Button(platform::ui::Button::Type::Custom);
    // The button can outlive the panel, so its handler checks a guarded pointer instead of holding
    // this.
    QPointer<KRCrossPromoViewController> guard(this);
    m_actionButton->addTarget(
        [guard](platform::ui::Control *) {
            if (guard)
                guard->action();
        },
        platform::ui::Control::TouchUpInside);
    // The action button is the blue one of the builder's styles, as on the other screens.
    if (auto *styled = dynamic_cast<KRUIBuilder *>(builder.get()))
        styled->setupButton(m_actionButton, KRUIBuilder::ButtonStyleBlue);
    else
        builder->setupButton(m_actionButton);
    if (!crossPromoIsTablet())
        m_actionButton->setContentEdgeInsets(QMarginsF(8, 0, 8, 0));
    m_actionButton->titleLabel()->setFont(builder->boldDefaultFontOfSize(13));
    m_actionButton->setTitle(m_actionButtonTitle, platform::ui::Control::Normal);
    m_actionButton->setEnabled(m_available);
    view()->addSubview(m_actionButton);
    // The progress screens show the panel's view without appearance calls: the button's title
    // is there from the start.
    update();
}

void KRCrossPromoViewController::setupPendingMessage()
{
    // Made once, so further taps keep the first message. Before the view is loaded there is no
    // button to place it by, and the call does nothing.
    if (m_pendingMessageLabel || !isViewLoaded())
        return;
    const auto builder = UIBuilderOrPlain(this);
    m_pendingMessageLabel = new platform::ui::Label;
    m_pendingMessageLabel->setText(platform::localizedString(QStringLiteral("cPrintOutDoneRedirect")));
    m_pendingMessageLabel->setTextColor(textColor());
    m_pendingMessageLabel->setFont(builder->defaultFontOfSize(14));
    m_pendingMessageLabel->setTextAlignment(platform::ui::TextAlignment::Center);
    m_pendingMessageLabel->setNumberOfLines(0);
    m_pendingMessageLabel->setLineBreakMode(platform::ui::LineBreakMode::WordWrap);
    m_pendingMessageLabel->setBackgroundColor(Qt::transparent);
    m_pendingMessageLabel->setAutoresizingMask(platform::ui::FlexibleWidth);
    // Read before the layout below; this is the button's place from the last layout.
    const QRectF button = m_actionButton->frame();
    const qreal width = view()->frame().width();
    if (crossPromoIsTablet()) {
        const qreal height = crossPromoFittedSize(m_pendingMessageLabel, width - 20).height();
        // The message goes under the button, half its own height away: with the button ending at
        // 200 and a message 40 high it starts at 220.
        m_pendingMessageLabel->setFrame(QRectF(10, std::round(button.bottom() + height * 0.5), width - 20, height));
    } else {
        const qreal height = crossPromoFittedSize(m_pendingMessageLabel, width - 40).height();
        // On a phone the message starts at the button's top edge and takes its place.
        m_pendingMessageLabel->setFrame(QRectF(20, button.top(), width - 40, height));
    }
    view()->addSubview(m_pendingMessageLabel);
    // The layout now finds the message label and hides the button.
    layoutViews();
}

void KRCrossPromoViewController::layoutViews()
{
    KRViewController::layoutViews();
    // A layout can be asked for before viewDidLoad has made the views.
    if (!m_imageView)
        return;
    if (crossPromoIsTablet())
        layoutTablet();
    else
        layoutPhone();
}

void KRCrossPromoViewController::layoutPhone()
{
    const QRectF frame = view()->frame();
    // The size is in points, not pixels: a picture 600 pixels wide at a ratio of 2 counts as 300.
    const QSizeF imageSize = m_imageView->image().image.deviceIndependentSize();
    QRectF image(std::round((frame.width() - imageSize.width()) / 2), std::round((frame.height() - imageSize.height()) / 2),
        imageSize.width(), imageSize.height());
    qreal shift = 0;
    // A picture that does not fit with 2 points to spare above and below is reduced in height. For
    // a frame of 200 and a picture of 220 the overflow is 24 and the shift 12, so the picture
    // moves from -10 to 2 and becomes 196 high, ending at 198.
    if (frame.height() < imageSize.height() + 4) {
        const qreal overflow = imageSize.height() + 4 - frame.height();
        shift = std::round(overflow / 2);
        image.setHeight(imageSize.height() - overflow);
        image.translate(0, shift);
    }
    m_imageView->setFrame(image);

    if (!m_showActionButton && !m_pendingMessageLabel) {
        m_actionButton->setHidden(true);
    } else {
        // A pending message hides the button even when it would otherwise be shown; its frame is
        // still kept up to date.
        m_actionButton->setHidden(!m_showActionButton || m_pendingMessageLabel);
        const qreal width = m_actionButton->sizeThatFits(QSizeF()).width() + 25;
        // The button is 29 high and ends 25 above the picture's lower edge: for an edge at 198 it
        // runs from 144 to 173.
        m_actionButton->setFrame(QRectF(std::round(image.center().x() - width / 2), image.bottom() - 29 - 25, width, 29));
    }

    const qreal labelWidth = image.width() - 40;
    const qreal titleHeight = crossPromoFittedSize(m_titleLabel, labelWidth).height();
    // Taking the shift off again keeps the title 34 below the top the unreduced picture would have
    // had. In the example above that is 2 + 34 - 12 = 24, the same as -10 + 34.
    QRectF title(image.left() + 20, image.top() + 34 - shift, labelWidth, titleHeight);
    const qreal subTitleHeight = crossPromoFittedSize(m_subTitleLabel, labelWidth).height();
    QRectF subTitle(image.left() + 20, title.bottom() + 16, labelWidth, subTitleHeight);
    // A null rectangle means the picture has no part that the text must keep clear of.
    const QRectF sub = subImageRect();
    if (!sub.isNull()) {
        const qreal limit = image.top() + sub.y();
        if (subTitle.bottom() > limit) {
            // The texts rise by the overlap, but the title never above the picture's top. With the
            // title at 24 and the picture at 2, an overlap of 20 moves them by 20, an overlap of
            // 30 only by 22.
            const qreal up = std::min(subTitle.bottom() - limit, title.y() - image.top());
            title.translate(0, -up);
            subTitle.translate(0, -up);
        }
    }
    m_titleLabel->setFrame(title);
    m_subTitleLabel->setFrame(subTitle);
    // The picture was added after the labels and would otherwise cover them.
    view()->sendSubviewToBack(m_imageView);
}

void KRCrossPromoViewController::layoutTablet()
{
    const QRectF frame = view()->frame();
    // The text column starts at 36 and ends 5 points past the middle: a frame 700 wide gives a
    // width of 319, so the column ends at 355.
    const qreal width = frame.width() * 0.5 + 30 - 36 - 25;
    const qreal titleHeight = crossPromoFittedSize(m_titleLabel, width).height();
    const qreal subTitleHeight = crossPromoFittedSize(m_subTitleLabel, width).height();
    QRectF title(36, 38, width, titleHeight);
    QRectF subTitle(36, 38 + titleHeight + 10, width, subTitleHeight);
    if (m_showActionButton || m_pendingMessageLabel) {
        m_actionButton->setHidden(!(m_showActionButton && !m_pendingMessageLabel));
        const QSizeF fitted = m_actionButton->sizeThatFits(QSizeF());
        // Placed from the bottom, 45 above the lower edge: a frame 200 high and a button 30 high
        // give a top of 125.
        const QRectF button(36, frame.height() - fitted.height() - 45, fitted.width() + 25, fitted.height());
        m_actionButton->setFrame(button);
        // When less than 5 points are left above the button, both texts move up by 18, from 38 to
        // 20, keeping the gap of 10 between them. With the button at 125 this happens once the
        // subtitle ends below 120.
        if (subTitle.bottom() > button.y() - 5) {
            title.moveTop(20);
            subTitle.moveTop(20 + titleHeight + 10);
        }
    } else {
        m_actionButton->setHidden(true);
    }
    m_titleLabel->setFrame(title);
    m_subTitleLabel->setFrame(subTitle);
    const QSizeF imageSize = m_imageView->image().image.deviceIndependentSize();
    // The picture keeps its own size and starts 2 points outside the view's top left corner;
    // unlike on the phone it is not fitted to the frame.
    m_imageView->setFrame(QRectF(QPointF(-2, -2), imageSize));
}
