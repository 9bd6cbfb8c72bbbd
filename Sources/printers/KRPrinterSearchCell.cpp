/*
 * Shows one line of text in grey with the matched keyword in black. Each update replaces the text
 * and its colour runs together, so a reused cell keeps nothing of its former row. The layout then
 * centres the label vertically at the height its text needs.
 */
#include "KRPrinterSearchCell.h"

#include "Sources/ui/KRAttributedLabel.h"
#include "Sources/ui/MPUIManager.h"

KRPrinterSearchCell::KRPrinterSearchCell(Style style, const QString &reuseIdentifier)
    : TableViewCell(style, reuseIdentifier)
{
    m_searchTextLabel = new KRAttributedLabel(contentView()->bounds());
    m_searchTextLabel->setFont(UIBuilderOrPlain(nullptr)->boldDefaultFontOfSize(20));
    m_searchTextLabel->setTextColor(Qt::gray);
    m_searchTextLabel->setAutoresizingMask(platform::ui::FlexibleWidth);
    m_searchTextLabel->setBackgroundColor(Qt::transparent);
    m_searchTextLabel->setLineBreakMode(platform::ui::LineBreakMode::TruncateTail);
    contentView()->addSubview(m_searchTextLabel);
}

void KRPrinterSearchCell::updateWithText(const QString &text, const QString &keyword)
{
    if (text.isEmpty()) {
        m_searchTextLabel->setAttributedString(std::nullopt);
        m_searchTextLabel->setText(QString());
        setNeedsLayout();
        return;
    }
    m_searchTextLabel->setText(text);
    KRAttributedString attributed { text, {} };
    // The grey run spans the whole text and the black one overlaps it: "Office Printer" with the
    // keyword "print" gives runs of 0, 14 and 7, 5. An empty or unmatched keyword leaves just the
    // grey.
    attributed.runs << KRAttributedString::Run { 0, int(text.size()), std::nullopt, m_searchTextLabel->textColor() };
    const qsizetype found = keyword.isEmpty() ? -1 : text.indexOf(keyword, 0, Qt::CaseInsensitive);
    if (found >= 0)
        attributed.runs << KRAttributedString::Run { int(found), int(keyword.size()), std::nullopt, QColor(Qt::black) };
    m_searchTextLabel->setAttributedString(attributed);
    m_searchTextLabel->setApplyingAttributedStringColor(true);
    setNeedsLayout();
}

void KRPrinterSearchCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const QRectF content = contentView()->bounds();
    m_searchTextLabel->sizeToFit();
    const qreal height = m_searchTextLabel->frame().height();
    // A content width of 320 leaves 280 for the text, 20 free on either side; below 40 the width
    // stops at 0.
    m_searchTextLabel->setFrame(
        QRectF(20, (content.height() - height) / 2, std::max<qreal>(0, content.width() - 40), height));
}
