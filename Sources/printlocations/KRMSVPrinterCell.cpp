/*
 * Shows a printer row with the distance to the printer, kept current while the user moves. Each
 * cell registers with the shared location manager for its whole life; updateForPrinter decides
 * whether the distance is visible, and location updates then rewrite the text and lay the cell out
 * again. Layout runs in a fixed order: the base class places the names, the distance is placed
 * against them, and the names are then shortened to end before it. The tablet cell repeats the
 * last two steps with its own positions.
 */
#include "KRMSVPrinterCell.h"
#include "GBPrinterMSVServiceAdditions.h"

#include "Sources/ui/MPUIManager.h"
#include "platform/Bundle.h"
#include "platform/Locale.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using platform::ui::roundHalfAway;

namespace {

constexpr double kMSVCellMilesPerKilometre = 0.621371192237334;
const QString kMSVCellNumberPlaceholder = QStringLiteral("%1");

QColor msvCellGrey(int level)
{
    return QColor(level, level, level);
}

} // namespace

KRMSVPrinterCell::KRMSVPrinterCell()
    : KRMSVPrinterCell(cellReuseIdentifier(), Style::Phone)
{ }

KRMSVPrinterCell::KRMSVPrinterCell(const QString &reuseIdentifier, Style style)
    : KRPrinterCell(reuseIdentifier)
    , m_style(style)
{
    // The views must exist before the cell becomes a delegate, because a location update reads the
    // distance label straight away.
    setUpDistanceViews();
    KRLocationManager &locations = KRLocationManager::sharedManager();
    locations.addDelegate(this);
    locations.start();
}

// Undoes the constructor's two calls. The manager was given a plain pointer to this cell, so it
// has to be removed before the cell is gone.
KRMSVPrinterCell::~KRMSVPrinterCell()
{
    KRLocationManager &locations = KRLocationManager::sharedManager();
    locations.removeDelegate(this);
    locations.stop();
}

void KRMSVPrinterCell::setUpDistanceViews()
{
    const auto builder = UIBuilderOrPlain(this);
    m_distanceImageView = new platform::ui::ImageView();
    m_distanceImageView->setImage(platform::NamedImageCache::imageNamed(QStringLiteral("distance")));
    m_distanceImageView->setHidden(true);
    // The label's class chosen here later decides in setDistanceText between text with mixed fonts
    // and plain text.
    if (isTabletStyle()) {
        auto *attributed = new KRAttributedLabel(contentView()->bounds());
        attributed->setApplyingAttributedStringColor(true);
        attributed->setApplyingAttributedStringFont(true);
        m_distanceLabel = attributed;
        humanReadableNameLabel()->setTextColor(msvCellGrey(93));
        humanReadableNameLabel()->setFont(builder->boldDefaultFontOfSize(16));
        nameLabel()->setTextColor(msvCellGrey(135));
        nameLabel()->setFont(builder->defaultFontOfSize(13));
        humanReadableNameLabel()->setShadowOffset(QSizeF(0, 0));
        nameLabel()->setShadowOffset(QSizeF(0, 0));
        printerIconImageView()->setBackgroundColor(QColor::fromRgbF(0.95, 0.95, 0.95));
    } else {
        m_distanceLabel = new platform::ui::Label(contentView()->bounds());
    }
    m_distanceLabel->setBackgroundColor(Qt::transparent);
    m_distanceLabel->setOpaque(false);
    m_distanceLabel->setAutoresizingMask(
        platform::ui::FlexibleLeftMargin | platform::ui::FlexibleTopMargin | platform::ui::FlexibleBottomMargin);
    // Stays hidden until updateForPrinter finds a distance to show.
    m_distanceLabel->setHidden(true);
    contentView()->addSubview(m_distanceImageView);
    contentView()->addSubview(m_distanceLabel);
    colorImageView()->setHidden(true);
}

// Turns metres into kilometres or miles by the locale: 1500 gives 1.5 km or about 0.93 miles.
float KRMSVPrinterCell::localDistanceWithDistance(double metres)
{
    float distance = float(metres) / 1000.0f;
    if (!platform::Locale::usesMetricSystem())
        distance = float(double(distance) * kMSVCellMilesPerKilometre);
    return distance;
}

QString KRMSVPrinterCell::distanceFormat()
{
    return platform::localizedString(platform::Locale::usesMetricSystem() ? QStringLiteral("cDistanceKmLabelText")
                                                                          : QStringLiteral("cDistanceMiLabelText"));
}

// Two decimals are always written, so 1500 metres with the format "%1 km" reads "1.50 km".
QString KRMSVPrinterCell::stringWithDistance(double metres)
{
    const QString number = QString::number(double(localDistanceWithDistance(metres)), 'f', 2);
    QString format = distanceFormat();
    // A translation without its one place for the number shows the number alone.
    if (format.count(kMSVCellNumberPlaceholder) != 1)
        return number;
    return format.replace(kMSVCellNumberPlaceholder, number);
}

// Splits the text into three runs, with the number large and bold and whatever stands before and
// after it small. Gives nothing when the format lacks its single placeholder, since the number's
// position is then unknown.
std::optional<KRAttributedString> KRMSVPrinterCell::attributedStringWithDistance(double metres, MPUIBuilder &builder)
{
    const QString format = distanceFormat();
    const qsizetype at = format.indexOf(kMSVCellNumberPlaceholder);
    if (at < 0 || format.count(kMSVCellNumberPlaceholder) != 1)
        return std::nullopt;
    KRAttributedString string;
    string.string = stringWithDistance(metres);
    // The number's length is what remains after the format's fixed characters. For "%1 km" and
    // "1.50 km" that is 7 - (5 - 2) = 4, so the runs are 0 to 0, 0 to 4 and 4 to 7.
    const int numberLength = int(string.string.size() - (format.size() - kMSVCellNumberPlaceholder.size()));
    const QColor colour(135, 137, 139);
    const QFont small = builder.defaultFontOfSize(14);
    string.runs << KRAttributedString::Run { 0, int(at), small, colour, false };
    string.runs << KRAttributedString::Run { int(at), numberLength, builder.boldDefaultFontOfSize(22), colour, false };
    const int tail = int(at) + numberLength;
    string.runs << KRAttributedString::Run { tail, int(string.string.size()) - tail, small, colour, false };
    return string;
}

void KRMSVPrinterCell::setDistanceText(double metres)
{
    if (auto *attributed = qobject_cast<KRAttributedLabel *>(m_distanceLabel)) {
        const auto builder = UIBuilderOrPlain(this);
        const auto string = attributedStringWithDistance(metres, *builder);
        attributed->setAttributedString(string);
        // Without runs the label falls back to the plain string, which is then the bare number.
        if (!string)
            attributed->setText(stringWithDistance(metres));
        return;
    }
    m_distanceLabel->setText(stringWithDistance(metres));
}

// The distance appears only when the cell has no accessory, the printer has a known distance and
// the row is not selected. The picture is hidden first because cells are reused and just one
// branch shows it again.
void KRMSVPrinterCell::updateForPrinter(const GBPrinter::Ptr &printer, bool selected)
{
    m_distanceImageView->setHidden(true);
    const auto metres = printer ? GBPrinterMSVAdditions::distance(*printer) : std::nullopt;
    if (accessoryType() != AccessoryType::None) {
        m_distanceLabel->setHidden(true);
    } else if (metres && !selected) {
        m_distanceLabel->setHidden(false);
        setDistanceText(*metres);
        // Asks about the device, not the cell's style. On a tablet the label keeps its colours and
        // fonts, and the picture stays hidden.
        if (!MPUIBuilder::isTablet()) {
            m_distanceImageView->setHidden(false);
            m_distanceLabel->setTextColor(msvCellGrey(139));
            m_distanceLabel->setFont(UIBuilderOrPlain(this)->defaultFontOfSize(12));
        }
    } else {
        m_distanceLabel->setHidden(true);
    }
    KRPrinterCell::updateForPrinter(printer, selected);
}

void KRMSVPrinterCell::locationManagerDidUpdateLocation(KRLocationManager *, const platform::LocationPtr &)
{
    // A hidden label is not revealed here, even if a distance has become known; that waits for the
    // next updateForPrinter.
    if (m_distanceLabel->isHidden() || !printer())
        return;
    if (const auto metres = GBPrinterMSVAdditions::distance(*printer()))
        setDistanceText(*metres);
    // The new text may be wider or narrower, so the label and the names that end before it are
    // placed again at once.
    setNeedsLayout();
    layoutIfNeeded();
}

// Needs the distance label's final frame. With its left edge at 245 the limit is 237, so a name
// starting at 60 becomes 177 wide. A name starting beyond the limit gets width 0 instead of a
// negative one.
void KRMSVPrinterCell::endNameLabelsBeforeDistance()
{
    const qreal limit = m_distanceLabel->frame().left() - 8;
    for (platform::ui::Label *label : { static_cast<platform::ui::Label *>(humanReadableNameLabel()), nameLabel() }) {
        QRectF frame = label->frame();
        frame.setWidth(std::max<qreal>(0, limit - frame.left()));
        label->setFrame(frame);
    }
}

void KRMSVPrinterCell::layoutSubviews()
{
    // The base layout must come first: the title's frame is read below to centre the distance on
    // it.
    KRPrinterCell::layoutSubviews();
    if (m_distanceLabel->isHidden())
        return;
    const QRectF content = contentView()->frame();
    m_distanceLabel->sizeToFit();
    const QSizeF size = m_distanceLabel->frame().size();
    const qreal titleMiddle = humanReadableNameLabel()->frame().center().y();
    // Right-aligned with a margin of 15: in a content width of 320, a label 60 wide starts at 245.
    m_distanceLabel->setFrame(QRectF(content.width() - size.width() - 15,
        roundHalfAway(titleMiddle - size.height() / 2), size.width(), size.height()));
    endNameLabelsBeforeDistance();
    if (m_distanceImageView->isHidden())
        return;
    m_distanceImageView->sizeToFit();
    const QSizeF image = m_distanceImageView->frame().size();
    const QRectF label = m_distanceLabel->frame();
    // The picture sits 4 to the left of the distance and is centred on it: with the label at 245
    // and an image 12 wide, it starts at 229.
    m_distanceImageView->setFrame(QRectF(label.left() - image.width() - 4,
        std::round(float(label.center().y() - image.height() / 2)), image.width(), image.height()));
    for (platform::ui::Label *name : { static_cast<platform::ui::Label *>(humanReadableNameLabel()), nameLabel() }) {
        QRectF frame = name->frame();
        frame.setWidth(std::max<qreal>(0, frame.width() - (image.width() - 4)));
        name->setFrame(frame);
    }
}

void KRMSVPrinterCell::layoutTabletIcon(bool centreSmallerImages)
{
    platform::ui::ImageView *icon = printerIconImageView();
    const QImage image = icon->image().image;
    // Without an image the icon keeps its present frame, and callers that align to it use that
    // frame.
    if (image.isNull())
        return;
    const QRectF content = contentView()->frame();
    // A square of 54, centred vertically: a content height of 80 puts its top at 13.
    icon->setFrame(QRectF(16, roundHalfAway((content.height() - 54) / 2), 54, 54));
    // Sizes are compared in device-independent units, so an image of 108 pixels at a ratio of 2
    // counts as 54 and is not scaled down.
    const QSizeF natural = image.deviceIndependentSize();
    if (natural.width() > 54 || natural.height() > 54)
        icon->setContentMode(platform::ui::ContentMode::ScaleAspectFit);
    else if (centreSmallerImages)
        icon->setContentMode(platform::ui::ContentMode::Center);
}

KRiPadMSVPrinterCell::KRiPadMSVPrinterCell()
    : KRMSVPrinterCell(cellReuseIdentifier(), Style::Tablet)
{ }

// Lets the phone layout run, then overrides its positions for the names and the distance.
void KRiPadMSVPrinterCell::layoutSubviews()
{
    KRMSVPrinterCell::layoutSubviews();
    const QRectF content = contentView()->frame();
    layoutTabletIcon(true);
    // Read after layoutTabletIcon has placed the icon; its right edge at 70 puts the names at 87.
    const qreal x = printerIconImageView()->frame().right() + 17;
    for (platform::ui::Label *label : { static_cast<platform::ui::Label *>(humanReadableNameLabel()), nameLabel() }) {
        QRectF frame = label->frame();
        frame.moveLeft(x);
        // Full width first, as if there were no distance: a content width of 600 leaves 600 - 87 -
        // 17 = 496.
        frame.setWidth(std::max<qreal>(0, content.width() - x - 17));
        label->setFrame(frame);
    }
    platform::ui::Label *distance = distanceLabel();
    if (distance->isHidden())
        return;
    const QSizeF size = distance->sizeThatFits(QSizeF(0, 0));
    // Centred on the whole cell here, not on the title, and 24 from the right edge.
    distance->setFrame(QRectF(content.width() - size.width() - 24,
        roundHalfAway((content.height() - size.height()) / 2), size.width(), size.height()));
    // Shortens the names once more, because the widths set above reach under the distance.
    endNameLabelsBeforeDistance();
}
