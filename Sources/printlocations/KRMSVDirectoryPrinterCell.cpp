/*
 * Builds a directory's table row and lays it out in a phone or a tablet style. Construction adds a
 * hidden badge to the base cell; updateForMSVDirectory later fills it from the directory list and
 * hands the selected printer to the inherited update. Layout runs as a chain: the base cell, then
 * the phone step, which ends early for tablet rows, then the tablet step. Both layouts read
 * whether the badge is hidden, so an update decides which arrangement the next layout uses.
 */
#include "KRMSVDirectoryPrinterCell.h"
#include "GBPrinterMSVServiceAdditions.h"

#include "Sources/ui/MPUIManager.h"
#include "platform/Bundle.h"
#include "platform/Locale.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using platform::ui::Label;
using platform::ui::roundHalfAway;

KRMSVDirectoryPrinterCell::KRMSVDirectoryPrinterCell()
    : KRMSVDirectoryPrinterCell(Style::Phone)
{ }

// Both styles pass the same reuse identifier, so the identifier alone does not tell a phone row
// from a tablet row.
KRMSVDirectoryPrinterCell::KRMSVDirectoryPrinterCell(Style style)
    : KRMSVPrinterCell(cellReuseIdentifier(), style)
{
    setUpBadge();
}

void KRMSVDirectoryPrinterCell::setUpBadge()
{
    const auto builder = UIBuilderOrPlain(this);
    m_detailsLabelHolder = new platform::ui::ImageView();
    m_detailsLabel = new Label();
    m_detailsLabel->setTextColor(QColor(129, 26, 127));
    m_detailsLabel->setFont(builder->defaultFontOfSize(12));
    m_detailsLabel->setBackgroundColor(Qt::transparent);
    m_detailsLabel->setOpaque(false);
    m_detailsLabel->setAutoresizingMask(platform::ui::FlexibleRightMargin | platform::ui::FlexibleBottomMargin);
    // The label sits inside the holder, so hiding the holder hides both. The badge starts hidden
    // because a row has no directory until its first update.
    m_detailsLabelHolder->addSubview(m_detailsLabel);
    m_detailsLabelHolder->setHidden(true);
    contentView()->addSubview(m_detailsLabelHolder);
    if (isTabletStyle()) {
        distanceImageView()->setHidden(true);
        m_detailsLabel->setTextColor(Qt::white);
        platform::ResizableImage badge { platform::NamedImageCache::imageNamed(QStringLiteral("Button_violet_normal")),
            {} };
        // A 40 by 24 image gets insets of 19 and 11, which leaves a middle of 2 by 2 to stretch.
        const QSizeF size = badge.size();
        // Stretched in its middle, its rounded ends kept.
        badge.capInsets
            = QMarginsF(size.width() / 2 - 1, size.height() / 2 - 1, size.width() / 2 - 1, size.height() / 2 - 1);
        m_detailsLabelHolder->setImage(badge);
    }
}

// The format carries the unit, so its choice must agree with the unit localDistanceWithDistance
// returns for the same locale.
QString KRMSVDirectoryPrinterCell::storesInRadiusFormat()
{
    return platform::localizedString(platform::Locale::usesMetricSystem() ? QStringLiteral("cStoresInKilometers")
                                                                          : QStringLiteral("cStoresInMiles"));
}

// The number of printers fills the first place and the radius the second, cut to three significant
// digits: 12.345 reads as 12.3.
QString KRMSVDirectoryPrinterCell::storesInRadiusText(quint64 numberOfPrinters, double radiusMetres)
{
    return storesInRadiusFormat()
        .arg(numberOfPrinters)
        .arg(QString::number(double(localDistanceWithDistance(radiusMetres)), 'g', 3));
}

// A null directory clears the title, hides the badge and passes a null printer on, so a reused row
// keeps nothing of its former directory.
void KRMSVDirectoryPrinterCell::updateForMSVDirectory(const KRMSVDirectoryList::Ptr &directory)
{
    m_directory = directory;
    humanReadableNameLabel()->setText(directory ? directory->name() : QString());
    const quint64 count = directory ? directory->numberOfPrinters() : 0;
    // One printer needs no badge, as the row already shows it. A count of two or more also proves
    // the directory is not null, which the next call relies on; an unknown radius is shown as 0.
    m_detailsLabelHolder->setHidden(count < 2);
    if (count >= 2)
        m_detailsLabel->setText(storesInRadiusText(count, directory->printersRadius().value_or(0)));
    updateForPrinter(
        directory ? directory->selectedPrinter() : nullptr, directory && directory->containsCurrentPrinter());
}

void KRMSVDirectoryPrinterCell::layoutSubviews()
{
    KRMSVPrinterCell::layoutSubviews();
    if (isTabletStyle())
        return;
    // Phone rows only. With a badge the title moves to 12, the name to 30 and the badge ends 12
    // above the bottom: in a content height of 81, a label 15 high starts at 54.
    const QRectF content = contentView()->frame();
    m_detailsLabel->sizeToFit();
    const QSizeF labelSize = m_detailsLabel->frame().size();
    const bool badge = !m_detailsLabelHolder->isHidden();
    if (badge) {
        m_detailsLabelHolder->setFrame(QRectF(QPointF(81, content.height() - labelSize.height() - 12), labelSize));
        m_detailsLabel->setFrame(QRectF(QPointF(0, 0), labelSize));
        nameLabel()->setFrame(QRectF(QPointF(81, 30), nameLabel()->frame().size()));
        humanReadableNameLabel()->setFrame(QRectF(QPointF(81, 12), humanReadableNameLabel()->frame().size()));
    }
    // Centres the distance and its image on the title line instead of the row. A title 18 high at
    // 12 has its middle at 21, so a distance label 16 high starts at 13.
    const QRectF title = humanReadableNameLabel()->frame();
    const qreal titleMiddle = (badge ? 12 : title.top()) + title.height() / 2;
    for (platform::ui::View *view : { static_cast<platform::ui::View *>(distanceLabel()),
             static_cast<platform::ui::View *>(distanceImageView()) }) {
        QRectF frame = view->frame();
        frame.moveTop(roundHalfAway(titleMiddle - frame.height() / 2));
        view->setFrame(frame);
    }
    QRectF icon = printerIconImageView()->frame();
    icon.moveTop(std::round(float((content.height() - icon.height()) / 2)));
    printerIconImageView()->setFrame(icon);
}

KRiPadMSVDirectoryPrinterCell::KRiPadMSVDirectoryPrinterCell()
    : KRMSVDirectoryPrinterCell(Style::Tablet)
{ }

void KRiPadMSVDirectoryPrinterCell::updateForMSVDirectory(const KRMSVDirectoryList::Ptr &directory)
{
    // Writes the distance only into a visible label and only when the selected printer has a known
    // one; otherwise this step leaves the text alone.
    if (!distanceLabel()->isHidden() && directory)
        if (const GBPrinter::Ptr selected = directory->selectedPrinter())
            if (const auto metres = GBPrinterMSVAdditions::distance(*selected))
                setDistanceText(*metres);
    KRMSVDirectoryPrinterCell::updateForMSVDirectory(directory);
}

void KRiPadMSVDirectoryPrinterCell::layoutSubviews()
{
    KRMSVDirectoryPrinterCell::layoutSubviews();
    const QRectF content = contentView()->frame();
    layoutTabletIcon(false);
    // The text column starts 17 right of the icon, so the icon has to be placed first. The width
    // stops at 0 in a row too narrow for any text.
    const qreal x = printerIconImageView()->frame().right() + 17;
    const qreal width = std::max<qreal>(0, content.width() - x - 17);
    Label *title = humanReadableNameLabel();
    title->setFrame(QRectF(x, 8, width, title->frame().height()));
    nameLabel()->setFrame(QRectF(x, title->frame().bottom() + 2, width, nameLabel()->frame().height()));
    Label *distance = distanceLabel();
    const bool showsDistance = !distance->isHidden();
    if (showsDistance) {
        distance->sizeToFit();
        const QSizeF size = distance->frame().size();
        distance->setFrame(QRectF(content.width() - size.width() - 24,
            roundHalfAway((content.height() - size.height()) / 2), size.width(), size.height()));
        // Comes after the distance has its final frame, since the name labels are to end where it
        // begins.
        endNameLabelsBeforeDistance();
    }
    Label *details = detailsLabel();
    details->sizeToFit();
    const QSizeF fitted = details->frame().size();
    const qreal room = (showsDistance ? distance->frame().left() - details->frame().left() : content.width() - 24) - 8;
    // The padding is 7 at each side and 3 above and below: a text of 100 by 15 asks for a badge of
    // 114 by 21.
    const qreal badgeWidth = std::max<qreal>(0, std::min(fitted.width() + 14, room));
    const qreal badgeHeight = fitted.height() + 6;
    if (!detailsLabelHolder()->isHidden()) {
        detailsLabelHolder()->setFrame(QRectF(x, content.height() - badgeHeight - 8, badgeWidth, badgeHeight));
        details->setFrame(QRectF(7, 3, std::max<qreal>(0, badgeWidth - 14), badgeHeight - 6));
        return;
    }
    // Without a badge both name labels move down by half the height it would have taken, 11 for a
    // badge of 21. This is why the badge is measured even while hidden.
    const qreal shift = roundHalfAway(badgeHeight / 2);
    for (Label *label : { title, nameLabel() }) {
        QRectF frame = label->frame();
        frame.moveTop(frame.top() + shift);
        label->setFrame(frame);
    }
}
