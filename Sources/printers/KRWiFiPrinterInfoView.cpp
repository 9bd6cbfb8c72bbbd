/*
 * Shows one printer, or placeholder texts, and keeps its picture current through the shared icon
 * manager. updateWithPrinter stores the printer, fills the views and asks for an icon; an icon
 * that comes later arrives in printerIconManagerDidObtainIcon, which compares it with the stored
 * printer. layoutSubviews reads the status image to decide whether the second line makes room for
 * a dot, so the images must be set before the layout runs. sizeToFit measures by running that same
 * layout in a wide frame.
 */
#include "KRWiFiPrinterInfoView.h"

#include "GBPrinterAdditions.h"
#include "GBPrinterIconPrinter.h"

#include "Sources/ui/MPUIManager.h"
#include "platform/Bundle.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>

using platform::ui::ImageView;
using platform::ui::Label;

namespace {

Label *wiFiInfoLine(const QFont &font, int grey)
{
    auto *label = new Label;
    label->setFont(font);
    label->setTextColor(QColor(grey, grey, grey));
    label->setBackgroundColor(Qt::transparent);
    label->setHighlightedTextColor(Qt::white);
    // A long name shrinks (to half its size at most) before it is cut.
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.5);
    return label;
}

} // namespace

KRWiFiPrinterInfoView::KRWiFiPrinterInfoView(const QRectF &frame)
    : KRPrinterInfoView(frame)
{
    const auto builder = UIBuilderOrPlain(this);
    m_statusImageView = new ImageView;
    m_iconImageView = new ImageView;
    m_iconImageView->setContentMode(platform::ui::ContentMode::ScaleAspectFit);
    m_humanReadableNameLabel = wiFiInfoLine(builder->boldDefaultFontOfSize(19), 76);
    m_nameLabel = wiFiInfoLine(builder->defaultFontOfSize(14), 95);
    contentView()->addSubview(m_statusImageView);
    contentView()->addSubview(m_iconImageView);
    contentView()->addSubview(m_nameLabel);
    contentView()->addSubview(m_humanReadableNameLabel);
}

KRWiFiPrinterInfoView::~KRWiFiPrinterInfoView()
{
    // An icon request may still be pending with this view as its delegate; dropping it keeps an
    // answer from reaching a destroyed object.
    MPPrinterIconManager::sharedPrinterIconManager().cancelForDelegate(this);
}

void KRWiFiPrinterInfoView::updateWithPrinter(const GBPrinter::Ptr &printer)
{
    auto &icons = MPPrinterIconManager::sharedPrinterIconManager();
    // Requests for the previous printer end before a new one starts, so this view waits for one
    // printer at a time.
    icons.cancelForDelegate(this);
    m_printer = printer;
    const QString name = printer ? printer->name() : QString();
    const QString readableName = printer ? printer->humanReadableName() : QString();
    // Both names are needed; if either is empty, both lines show the placeholder texts. Real names
    // keep their full font size and are cut when too long, while placeholders may shrink to fit.
    const bool named = !name.isEmpty() && !readableName.isEmpty();
    m_nameLabel->setAdjustsFontSizeToFitWidth(!named);
    m_humanReadableNameLabel->setAdjustsFontSizeToFitWidth(!named);
    if (named) {
        m_nameLabel->setText(name);
        m_humanReadableNameLabel->setText(readableName);
    } else {
        m_humanReadableNameLabel->setText(platform::localizedString(QStringLiteral("cNoPrinterFound")));
        m_nameLabel->setText(platform::localizedString(QStringLiteral("cTapToSelectPrinter")));
    }
    // Only an available printer has a dot: an unavailable one shows none rather than a grey one.
    m_statusImageView->setImage(
        printer && printer->isAvailable() ? GBPrinterAdditions::statusImageForPrinter(*printer) : QImage());
    // With no printer the default icon is used and no request is made in this view's name.
    m_iconImageView->setImage(printer
            ? icons.iconForPrinter(GBPrinterIconPrinter::forPrinter(printer), MPPrinterIconSizeNormal, this)
            : icons.defaultIconForPrinter(nullptr, MPPrinterIconSizeNormal));
    setNeedsLayout();
    layoutIfNeeded();
}

void KRWiFiPrinterInfoView::printerIconManagerDidObtainIcon(
    MPPrinterIconManager *, const QImage &icon, int, const MPPrinterIconPrinterPtr &printer)
{
    // The view may have moved to another printer since the request, so an icon that doesn't match
    // the current one is dropped.
    if (GBPrinterIconPrinter::isIconFor(printer, m_printer))
        m_iconImageView->setImage(icon);
}

void KRWiFiPrinterInfoView::layoutSubviews()
{
    KRPrinterInfoView::layoutSubviews();
    const QSizeF content = contentView()->frame().size();
    const qreal middle = content.height() / 2;
    m_iconImageView->setFrame(QRectF(IconX, std::round((content.height() - IconSide) / 2), IconSide, IconSide));

    const qreal limit = content.width() - 70 - 8;
    m_humanReadableNameLabel->sizeToFit();
    QRectF first = m_humanReadableNameLabel->frame();
    first.setWidth(std::min(first.width(), limit));
    first.moveTo(TextX, std::round(middle + 3 - first.height()));
    m_humanReadableNameLabel->setFrame(first);

    m_nameLabel->sizeToFit();
    QRectF second = m_nameLabel->frame();
    second.moveTop(std::round(middle + 5));
    // The image alone decides whether there is a dot. With one, the name starts 14 further right:
    // 9 for the dot and 5 of gap.
    const bool dot = !m_statusImageView->image().image.isNull();
    m_statusImageView->setHidden(!dot);
    if (dot) {
        m_statusImageView->setFrame(
            QRectF(TextX, std::round(second.center().y() - StatusSide / 2 - 1), StatusSide, StatusSide));
        second.moveLeft(TextX + 14);
        second.setWidth(std::min(second.width(), limit - 13));
    } else {
        second.moveLeft(TextX);
        second.setWidth(std::min(second.width(), limit));
    }
    m_nameLabel->setFrame(second);
}

void KRWiFiPrinterInfoView::sizeToFit()
{
    QRectF frame = this->frame();
    // The layout caps both lines by the content width, so a wide temporary frame lets them take
    // their natural width first. If the longer line then ends at 230 and the side insets are 10
    // each, the final width is 250. Origin and height stay as they were.
    frame.setWidth(1024);
    setFrame(frame);
    layoutSubviews();
    const qreal right = std::max(m_humanReadableNameLabel->frame().right(), m_nameLabel->frame().right());
    frame.setWidth(right + contentInsets().left() + contentInsets().right());
    setFrame(frame);
}

void KRWiFiPrinterInfoView::setHighlighted(bool highlighted)
{
    KRPrinterInfoView::setHighlighted(highlighted);
    m_humanReadableNameLabel->setHighlighted(highlighted);
    m_nameLabel->setHighlighted(highlighted);
}
