/*
 * Adds a bottom bar with an instruction, a Done button and a separator to a sheet selection
 * screen, and gives the preview the space above it. viewDidLoad() creates the parts without frames
 * and ends by calling layoutPreviewHolder(), which computes every position from the view's current
 * size. The bar's height follows the wrapped text, so a longer translation makes the preview
 * shorter.
 */
#include "KRiPhoneTabSelectionViewController.h"

#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/ViewControllerUIAdditions.h"
#include "Spoolcraft/PrintService/core/GBPrinterKinds.h"
#include "platform/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <QtGui/QFont>

namespace {
// Equal red, green and blue give a neutral grey from 0 for black to 1 for white; alpha keeps its
// default of fully opaque.
QColor phoneTabSelectionGrey(qreal white)
{
    return QColor::fromRgbF(float(white), float(white), float(white));
}
} // namespace

// Swiping back is refused only when there is a current printer and it is an MSV printer. With no
// current printer the answer is true.
bool KRiPhoneTabSelectionViewController::canSwipeBack() const
{
    const auto current = printersManager().currentPrinter();
    return !(current && GBPrinterKinds::isMSVPrinter(*current));
}

void KRiPhoneTabSelectionViewController::viewDidLoad()
{
    KRTabSelectionViewController::viewDidLoad();
    const KRDocumentInfoPtr document = documentInfo();
    setTitle(document ? document->title() : QString());
    // The cast gives null when the builder is of another type, which is why the label font below
    // falls back to a default QFont.
    const auto builder = std::dynamic_pointer_cast<KRUIBuilder>(ViewControllerUIAdditions::UIBuilder(this));

    m_toolbarView = new platform::ui::View;
    m_toolbarView->setBackgroundColor(phoneTabSelectionGrey(0.98));
    m_toolbarView->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleTopMargin);
    view()->addSubview(m_toolbarView);

    // Must come before the layout call at the end, which uses doneButton() without a null check.
    addDoneButton(m_toolbarView);

    m_textLabel = new platform::ui::Label;
    // Zero lifts the limit on lines, so the instruction can wrap and sizeThatFits() can report the
    // full height.
    m_textLabel->setNumberOfLines(0);
    m_textLabel->setTextAlignment(platform::ui::TextAlignment::Center);
    m_textLabel->setBackgroundColor(Qt::transparent);
    m_textLabel->setFont(builder ? builder->defaultFontOfSize(16) : QFont());
    m_textLabel->setTextColor(phoneTabSelectionGrey(0.2));
    m_textLabel->setText(platform::localizedString(QStringLiteral("cSelectTabToPrint")));
    m_toolbarView->addSubview(m_textLabel);

    m_separatorView = new platform::ui::View;
    m_separatorView->setBackgroundColor(phoneTabSelectionGrey(0.84));
    m_separatorView->setAutoresizingMask(platform::ui::FlexibleWidth);
    m_toolbarView->addSubview(m_separatorView);
    // Runs last because it needs the label, the separator and the Done button, none of which has
    // been given a frame here yet.
    layoutPreviewHolder();
}

void KRiPhoneTabSelectionViewController::layoutPreviewHolder()
{
    // A call that arrives before the bar exists is left to the base class layout, since there is
    // nothing here to place yet.
    if (!isViewLoaded() || !m_toolbarView)
        return KRTabSelectionViewController::layoutPreviewHolder();
    const QRectF bounds = view()->bounds();
    // The clamp matters for very narrow views: a width of 20 would give 20 - 32 = -12, and 0 is
    // used instead.
    const qreal innerWidth = qMax<qreal>(0, bounds.width() - 2 * SideMargin);
    // The height of 10000 is only a generous upper bound, so the width alone decides how the text
    // wraps.
    const qreal labelHeight = m_textLabel->sizeThatFits(QSizeF(innerWidth, 10000)).height();
    // With a label 38 high the bar is 15 + 38 + 12 + 45 + 16 = 126. In a view 667 high it starts
    // at y = 541, and the preview gets those 541 above it.
    const qreal barHeight = TopMargin + labelHeight + LabelButtonGap + DoneButtonHeight + BottomMargin;
    m_toolbarView->setFrame(QRectF(0, bounds.height() - barHeight, bounds.width(), barHeight));
    m_separatorView->setFrame(QRectF(0, 0, bounds.width(), SeparatorHeight));
    m_textLabel->setFrame(QRectF(SideMargin, TopMargin, innerWidth, labelHeight));
    doneButton()->setFrame(
        QRectF(SideMargin, TopMargin + labelHeight + LabelButtonGap, innerWidth, DoneButtonHeight));
    if (const auto holder = previewHolderController())
        holder->view()->setFrame(QRectF(0, 0, bounds.width(), bounds.height() - barHeight));
}
