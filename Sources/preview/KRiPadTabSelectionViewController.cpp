/*
 * Builds the tablet sheet-choice screen by adding a bottom bar, with an instruction label and the
 * Done button, to the base class's view. viewDidLoad() creates the bar and label, and
 * layoutPreviewHolder() computes their frames from the current bounds after loading and after a
 * rotation. Until the bar exists, layout falls back to the base class.
 */
#include "KRiPadTabSelectionViewController.h"

#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/ViewControllerUIAdditions.h"
#include "foundation/GBSystemVersion.h"
#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <QtGui/QFont>

void KRiPadTabSelectionViewController::viewWillAppear(bool animated)
{
    KRGATracker::trackScreen(AnalyticsScreen);
    KRTabSelectionViewController::viewWillAppear(animated);
}

void KRiPadTabSelectionViewController::viewDidLoad()
{
    KRTabSelectionViewController::viewDidLoad();
    // The cast gives null for another kind of builder; the background is then left alone and the
    // label gets a default font.
    const auto builder = std::dynamic_pointer_cast<KRUIBuilder>(ViewControllerUIAdditions::UIBuilder(this));

    m_toolbarView = new platform::ui::ImageView(KRUIBuilder::stretchableImage(QStringLiteral("print-settings-printer-button-background")));
    m_toolbarView->setUserInteractionEnabled(true);
    m_toolbarView->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleTopMargin);
    if (builder)
        view()->setBackgroundColor(builder->lightGreyBackgroundColor());
    view()->addSubview(m_toolbarView);

    addDoneButton(m_toolbarView);

    m_textLabel = new platform::ui::Label;
    // Zero means no line limit, so a long translation wraps; the layout caps the height.
    m_textLabel->setNumberOfLines(0);
    m_textLabel->setTextAlignment(platform::ui::TextAlignment::Center);
    m_textLabel->setBackgroundColor(Qt::transparent);
    m_textLabel->setFont(builder ? builder->defaultFontOfSize(16) : QFont());
    m_textLabel->setTextColor(QColor::fromRgbF(0.4f, 0.4f, 0.4f));
    m_textLabel->setText(platform::localizedString(QStringLiteral("cSelectTabToPrint")));
    m_toolbarView->addSubview(m_textLabel);
    layoutPreviewHolder();
}

void KRiPadTabSelectionViewController::didRotateFromInterfaceOrientation(int fromOrientation)
{
    KRTabSelectionViewController::didRotateFromInterfaceOrientation(fromOrientation);
    layoutPreviewHolder();
}

void KRiPadTabSelectionViewController::layoutPreviewHolder()
{
    if (!isViewLoaded() || !m_toolbarView)
        return KRTabSelectionViewController::layoutPreviewHolder();
    const QRectF bounds = view()->bounds();
    const QRectF bar((bounds.width() - BarWidth) / 2, bounds.height() - BarHeight, BarWidth, BarHeight);
    m_toolbarView->setFrame(bar);
    const qreal innerWidth = BarWidth - 2 * SideMargin;
    // This gives 92 - 12 - 42 = 38, which leaves the label at most 38 - 12 = 26 points of height.
    const qreal buttonTop = BarHeight - VerticalMargin - DoneButtonHeight;
    doneButton()->setFrame(QRectF(SideMargin, buttonTop, innerWidth, DoneButtonHeight));
    const qreal labelHeight = qMin(m_textLabel->sizeThatFits(QSizeF(innerWidth, 10000)).height(), buttonTop - VerticalMargin);
    // Centres the label between the top margin and the button: a height of 20 gives y = 12 + (38 -
    // 12 - 20) / 2 = 15.
    m_textLabel->setFrame(
        QRectF(SideMargin, VerticalMargin + (buttonTop - VerticalMargin - labelHeight) / 2, innerWidth, labelHeight));
    // Below the status bar on systems that draw under it.
    const qreal top = GBSystemVersion::version() >= 70000 ? StatusBarHeight : 0;
    // The holder fills the space between the status bar and the toolbar; qMax keeps its height
    // from going negative in a very low view.
    if (const auto holder = previewHolderController())
        holder->view()->setFrame(QRectF(0, top, bounds.width(), qMax<qreal>(0, bar.top() - top)));
}
