/*
 * Puts a page of disclaimers above an optional notice and an agree-and-print button. The view is
 * built from the bottom up, button, notice, then page, because each part takes its place from the
 * upper edge of the one below. The two buttons only pass the user's choice on through the base
 * class's notify calls. Between appearing and disappearing the controller is a delegate of the
 * shared printers manager, and a flag keeps joining and leaving in pairs.
 */
#include "KRMSVDisclaimerToPrintViewController.h"
#include "GBPrinterMSVServiceAdditions.h"

#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "platform/Bundle.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"

using platform::ui::Button;
using platform::ui::Control;
using platform::ui::Label;

namespace {

constexpr int kDisclaimerToPrintSystemFontSize = 14;

} // namespace

KRMSVDisclaimerToPrintViewController::KRMSVDisclaimerToPrintViewController(const GBPrinter::Ptr &printer)
    : KRDisclaimerToPrintViewController(printer)
{
    if (printer)
        setTitle(printer->humanReadableName());
}

// Covers a controller destroyed without viewDidDisappear; otherwise the manager would still hold a
// pointer to it.
KRMSVDisclaimerToPrintViewController::~KRMSVDisclaimerToPrintViewController()
{
    leavePrintersManager();
}

// A printer without a directory counts as showing the notice, and noticeText then has a general
// service name for it.
bool KRMSVDisclaimerToPrintViewController::showsNotice(const GBPrinter &printer)
{
    const auto directory = GBPrinterMSVAdditions::MSVServiceDirectory(printer);
    return !directory || directory->disclaimerDisplay() != KRMSVPrintServiceDirectory::AlwaysDisplay;
}

QString KRMSVDisclaimerToPrintViewController::noticeText(const GBPrinter &printer)
{
    const auto directory = GBPrinterMSVAdditions::MSVServiceDirectory(printer);
    const QString name
        = directory ? directory->directoryName() : platform::localizedString(QStringLiteral("cNQOrvioService"));
    return platform::localizedString(QStringLiteral("cThisWontBeShownAgain")).arg(name);
}

void KRMSVDisclaimerToPrintViewController::viewDidLoad()
{
    KRDisclaimerToPrintViewController::viewDidLoad();
    platform::ui::View *holder = view();
    const qreal W = holder->frame().width();
    const qreal H = holder->frame().height();
    const auto uiBuilder = UIBuilderOrPlain(this);
    uiBuilder->setupHolderView(holder);

    auto cancelItem
        = std::make_shared<platform::ui::BarButtonItem>(platform::localizedString(QStringLiteral("cCancel")),
            platform::ui::BarButtonItem::Style::Bordered, [this](platform::ui::BarButtonItem *) { cancel(); });
    navigationItem()->setLeftBarButtonItem(
        uiBuilder->setupNavigationBarButtonItem(cancelItem, MPUIBuilder::PositionLeft));

    m_printButton = new Button(Button::Type::Custom);
    m_printButton->setTitle(platform::localizedString(QStringLiteral("cAgreeAndPrint")), Control::Normal);
    m_printButton->addTarget([this](Control *) { agreeAndPrint(); }, Control::TouchUpInside);
    // The blue style exists only in KRUIBuilder; another builder gives the button its ordinary
    // look.
    if (auto *styled = dynamic_cast<KRUIBuilder *>(uiBuilder.get()))
        styled->setupButton(m_printButton, KRUIBuilder::ButtonStyleBlue);
    else
        uiBuilder->setupButton(m_printButton);
    // In a view of 320 by 480 the button lies at 7.5, 433 and measures 305 by 38, with 9 left
    // below it. The flexible top margin keeps it at the bottom when the view grows.
    m_printButton->setFrame(QRectF(7.5, H - 38 - 9, W - 15, 38));
    m_printButton->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleTopMargin);
    holder->addSubview(m_printButton);

    qreal contentBottom = m_printButton->frame().top() - 9;
    if (printer() && showsNotice(*printer())) {
        m_noticeLabel = new Label();
        m_noticeLabel->setText(noticeText(*printer()));
        uiBuilder->setupLabel(m_noticeLabel);
        m_noticeLabel->setFont(uiBuilder->listFontOfSize(kDisclaimerToPrintSystemFontSize));
        m_noticeLabel->setNumberOfLines(0);
        m_noticeLabel->setTextAlignment(platform::ui::TextAlignment::Center);
        m_noticeLabel->setBackgroundColor(Qt::transparent);
        m_noticeLabel->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleTopMargin);
        const QRectF button = m_printButton->frame();
        // The width is fixed and the lines are unlimited, so only the height is asked for. A text
        // 34 high gives 43 with its padding; with the button at 433 the notice starts at 381, and
        // the page above ends there.
        const qreal height = m_noticeLabel->sizeThatFits(QSizeF(button.width(), 0)).height() + 9;
        m_noticeLabel->setFrame(QRectF(button.left(), button.top() - 9 - height, button.width(), height));
        holder->addSubview(m_noticeLabel);
        contentBottom = m_noticeLabel->frame().top();
    }

    // A null printer or one without disclaimers yields an empty list, for which create returns
    // null; the view then has just the button and perhaps the notice.
    m_disclaimersViewController
        = KRMSVDisclaimersViewController::create(KRMSVDisclaimersViewController::disclaimersOfPrinter(printer()));
    if (m_disclaimersViewController) {
        platform::ui::View *page = m_disclaimersViewController->view();
        // A long notice in a low view can push contentBottom below zero, so the page height stops
        // at 0.
        page->setFrame(QRectF(0, 0, W, std::max<qreal>(0, contentBottom)));
        page->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
        holder->addSubview(page);
    }
}

void KRMSVDisclaimerToPrintViewController::viewWillAppear(bool animated)
{
    KRDisclaimerToPrintViewController::viewWillAppear(animated);
    // The view can appear again without having disappeared; the flag prevents a second
    // registration.
    if (!m_listening) {
        GBPrintersManager::defaultManager().addDelegate(this);
        m_listening = true;
    }
}

void KRMSVDisclaimerToPrintViewController::viewDidDisappear(bool animated)
{
    KRDisclaimerToPrintViewController::viewDidDisappear(animated);
    leavePrintersManager();
}

void KRMSVDisclaimerToPrintViewController::leavePrintersManager()
{
    // Clears the flag and tests its old value in one step, so the destructor does nothing after
    // viewDidDisappear has already left.
    if (std::exchange(m_listening, false))
        GBPrintersManager::defaultManager().removeDelegate(this);
}

void KRMSVDisclaimerToPrintViewController::printersManagerPrinterAvailabilityDidChange(
    GBPrintersManager *manager, const GBPrinter::Ptr &printer, qint32)
{
    const GBPrinter::Ptr current = manager ? manager->currentPrinter() : nullptr;
    // Changes of other printers are ignored. The same printer may arrive as another instance,
    // hence the isEqual test, and the button is null until the view has loaded.
    if (!current || !printer || !(printer == current || printer->isEqual(*current)) || !m_printButton)
        return;
    // Asks the current printer for its state and leaves the availability passed in unused.
    m_printButton->setEnabled(current->isAvailable());
}
