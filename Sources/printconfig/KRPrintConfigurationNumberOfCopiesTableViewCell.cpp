/*
 * Draws one number in the middle of a list row. Fonts and the selected background are set once at
 * construction; each new number then forces a layout, because the label's width changes with its
 * digits.
 */
#include "KRPrintConfigurationNumberOfCopiesTableViewCell.h"

#include "Sources/ui/MPUIManager.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <cmath>

using namespace platform::ui;

KRPrintConfigurationNumberOfCopiesTableViewCell::KRPrintConfigurationNumberOfCopiesTableViewCell()
    : TableViewCell(Style::Default, requseIdentifier())
{
    setup();
}

void KRPrintConfigurationNumberOfCopiesTableViewCell::setup()
{
    textLabel()->setFont(UIBuilderOrPlain(this)->boldDefaultFontOfSize(20));
    textLabel()->setHighlightedTextColor(Qt::white);
    const QImage background
        = platform::NamedImageCache::imageNamed(QStringLiteral("numberOfCopies-cell-background-active"));
    // Left and top caps of 4; one stretched point in between.
    const QSizeF size = background.deviceIndependentSize();
    // The right and bottom caps are the size less 5, the 4 before plus the stretched point: a
    // 9-point image gives 4 + 1 + 4. Images smaller than 5 points get 0, not a negative cap.
    const QMarginsF caps = background.isNull()
        ? QMarginsF()
        : QMarginsF(4, 4, std::max(0.0, size.width() - 5), std::max(0.0, size.height() - 5));
    setSelectedBackgroundView(new ImageView(platform::ResizableImage { background, caps }));
}

void KRPrintConfigurationNumberOfCopiesTableViewCell::updateWithNumberOfCopies(quint64 number)
{
    textLabel()->setText(QString::number(number));
    textLabel()->setTextColor(QColor::fromRgbF(137 / 255.0f, 137 / 255.0f, 137 / 255.0f, 1));
    setNeedsLayout();
    // Lays out at once, so the new number is not left at the old number's position.
    layoutIfNeeded();
}

void KRPrintConfigurationNumberOfCopiesTableViewCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    Label *label = textLabel();
    // The label takes its text's size before its frame is read for centring.
    label->sizeToFit();
    const QRectF content = contentView()->frame();
    QRectF frame = label->frame();
    // Rounded to whole points: a 23-point label in a 70-point row starts at 23.5, which becomes
    // 24.
    frame.moveLeft(std::round(float(content.x() + (content.width() - frame.width()) / 2)));
    frame.moveTop(std::round(float(content.y() + (content.height() - frame.height()) / 2)));
    label->setFrame(frame);
}
