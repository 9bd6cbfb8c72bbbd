/*
 * Stacks a fixed title over an address label and computes the height both need. The labels are
 * made once in the constructor; a new printer only replaces the address text and lays out again at
 * once. KRCloudPrinterInfoEmailTableViewSection uses requiredHeight to size its header.
 */
#include "KRCloudPrinterInfoEmailView.h"

#include "Sources/ui/KRLabelWithCopy.h"
#include "Sources/ui/MPUIManager.h"
#include "Spoolcraft/PrintService/core/GBPrinterKinds.h"
#include "platform/Bundle.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

#include <algorithm>

using namespace platform::ui;

namespace {
constexpr qreal kEmailViewSystemFontSize = 14;
constexpr qreal kEmailViewGap = 8;
} // namespace

KRCloudPrinterInfoEmailView::KRCloudPrinterInfoEmailView(const QRectF &frame)
    : View(frame)
{
    setupSubviews();
}

void KRCloudPrinterInfoEmailView::setupSubviews()
{
    const auto builder = UIBuilderOrPlain(this);
    m_titleLabel = new Label();
    m_titleLabel->setText(platform::localizedString(QStringLiteral("cPrinterEmailAddress")));
    m_titleLabel->setFont(builder->defaultFontOfSize(kEmailViewSystemFontSize));
    m_titleLabel->setBackgroundColor(Qt::transparent);
    m_titleLabel->setAutoresizingMask(FlexibleWidth);
    m_titleLabel->sizeToFit();
    addSubview(m_titleLabel);

    m_emailLabel = new KRLabelWithCopy();
    m_emailLabel->setFont(builder->boldDefaultFontOfSize(kEmailViewSystemFontSize));
    m_emailLabel->setBackgroundColor(Qt::transparent);
    m_emailLabel->setHighlightedTextColor(QColor(Qt::blue));
    m_emailLabel->setAutoresizingMask(FlexibleWidth);
    addSubview(m_emailLabel);
}

void KRCloudPrinterInfoEmailView::updateWithCloudPrintPrinter(const GBPrinter::Ptr &printer)
{
    m_emailLabel->setText(printer ? GBPrinterKinds::email(*printer) : QString());
    setNeedsLayout();
    layoutIfNeeded();
}

qreal KRCloudPrinterInfoEmailView::requiredHeight() const
{
    // The three gaps lie above the title, between the labels and below the address. Two line
    // heights of 17 give 3 * 8 + 34 = 58. Only fonts are read, so the result does not depend on a
    // layout pass.
    return 3 * kEmailViewGap + Font::lineHeight(m_titleLabel->font()) + Font::lineHeight(m_emailLabel->font());
}

void KRCloudPrinterInfoEmailView::layoutSubviews()
{
    View::layoutSubviews();
    const qreal width = std::max<qreal>(0, bounds().width());
    m_titleLabel->setFrame(QRectF(0, kEmailViewGap, width, m_titleLabel->frame().height()));
    // The label is fitted first, because its frame then tells the text's own size; the width is
    // cut to the view's when the address is longer.
    m_emailLabel->sizeToFit();
    const QSizeF fitted = m_emailLabel->frame().size();
    m_emailLabel->setFrame(
        QRectF(0, m_titleLabel->frame().bottom() + kEmailViewGap, std::min(fitted.width(), width), fitted.height()));
}
