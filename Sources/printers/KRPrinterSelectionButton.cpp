/*
 * Shows the current printer in one of three states: none chosen, a print location with its
 * distance, or another printer with a status dot. updateWithPrinter() picks the state by hiding or
 * showing the dot and the distance label, and layoutSubviews() reads those hidden flags to place
 * the rest. Two shared managers call back later, one with a picture and one with a new location,
 * and both answers are checked against the current state before use. The location manager is
 * started and stopped in pairs, tracked by a flag, and the destructor withdraws from both
 * managers.
 */
#include "KRPrinterSelectionButton.h"

#include "GBPrinterAdditions.h"
#include "KRPrinterCell.h"

#include "Sources/ui/MPUIManager.h"
#include "Spoolcraft/PrintService/core/GBPrinterKinds.h"
#include "platform/Bundle.h"
#include "platform/Locale.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QtCore/QRegularExpression>

using platform::ui::ImageView;
using platform::ui::Label;
using platform::ui::roundHalfAway;

namespace {

constexpr double kKilometresToMiles = 0.621371192237334;

} // namespace

// The subviews are made without frames; layoutSubviews() gives them their places.
KRPrinterSelectionButton::KRPrinterSelectionButton(const QRectF &frame)
    : Button(Type::Custom, frame)
{
    const unsigned corner = platform::ui::FlexibleRightMargin | platform::ui::FlexibleBottomMargin;
    m_availabilityImageView = new ImageView();
    m_availabilityImageView->setAutoresizingMask(corner);
    m_humanReadableNameLabel = makeLabel(20, QColor::fromRgbF(0.2, 0.2, 0.2));
    m_nameLabel = makeLabel(14, QColor::fromRgbF(0.55, 0.55, 0.55));
    m_printerIconImageView = new ImageView();
    m_printerIconImageView->setAutoresizingMask(corner);
    m_distanceLabel = makeLabel(14, QColor::fromRgbF(0.55, 0.55, 0.55));
    addSubview(m_availabilityImageView);
    addSubview(m_humanReadableNameLabel);
    addSubview(m_nameLabel);
    addSubview(m_printerIconImageView);
    addSubview(m_distanceLabel);
}

KRPrinterSelectionButton::~KRPrinterSelectionButton()
{
    // The managers were handed this object as their delegate, so it must withdraw before it goes
    // away.
    MPPrinterIconManager::sharedPrinterIconManager().cancelForDelegate(this);
    stopLocationManagerIfNeeded();
}

Label *KRPrinterSelectionButton::makeLabel(qreal fontSize, const QColor &colour)
{
    auto *label = new Label();
    label->setFont(UIBuilderOrPlain(this)->defaultFontOfSize(fontSize));
    label->setTextColor(colour);
    label->setBackgroundColor(Qt::transparent);
    label->setOpaque(false);
    label->setNumberOfLines(1);
    label->setLineBreakMode(platform::ui::LineBreakMode::TruncateTail);
    label->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleBottomMargin);
    return label;
}

void KRPrinterSelectionButton::startLocationManagerIfNeeded()
{
    // The flag makes repeated calls harmless: updating with one available print location after
    // another registers the delegate and starts the shared manager once.
    if (m_locationManagerStarted)
        return;
    KRLocationManager &manager = KRLocationManager::sharedManager();
    manager.addDelegate(this);
    manager.start();
    m_locationManagerStarted = true;
}

void KRPrinterSelectionButton::stopLocationManagerIfNeeded()
{
    // Stops the shared manager just when this button started it, so a start is matched by one
    // stop.
    if (!m_locationManagerStarted)
        return;
    KRLocationManager &manager = KRLocationManager::sharedManager();
    manager.removeDelegate(this);
    manager.stop();
    m_locationManagerStarted = false;
}

void KRPrinterSelectionButton::updateWithPrinter(const GBPrinter::Ptr &printer)
{
    // Stored first, because updateDistance() below and the later icon and location callbacks read
    // the printer from here.
    m_printer = printer;
    const bool location = printer && GBPrinterKinds::isMSVPrinter(*printer);
    // An unavailable print location still shows its distance label, but location updates are not
    // requested for it.
    if (location && printer->isAvailable())
        startLocationManagerIfNeeded();
    else
        stopLocationManagerIfNeeded();
    auto &icons = MPPrinterIconManager::sharedPrinterIconManager();
    // Drops the request for the former printer before another is made, so its picture is no longer
    // awaited.
    icons.cancelForDelegate(this);
    const auto builder = UIBuilderOrPlain(this);
    // Neither a missing printer nor a print location has a status dot. They differ in the distance
    // label, which is shown for the print location alone.
    if (!printer || location) {
        m_availabilityImageView->setHidden(true);
        m_distanceLabel->setHidden(!location);
        if (location)
            updateDistance();
        if (!printer) {
            // This branch sets texts, font and picture itself and returns, since the code after it
            // dereferences the printer.
            m_humanReadableNameLabel->setText(platform::localizedString(QStringLiteral("cNoPrinterFound")));
            m_humanReadableNameLabel->setFont(builder->defaultFontOfSize(18));
            m_nameLabel->setText(platform::localizedString(QStringLiteral("cTapToSelectPrinter")));
            m_printerIconImageView->setImage(MPPrinterIconManager::unknownPrinterIcon());
            setNeedsLayout();
            layoutIfNeeded();
            return;
        }
    } else {
        m_availabilityImageView->setImage(GBPrinterAdditions::statusImageForPrinter(*printer));
        m_availabilityImageView->setHidden(false);
        m_distanceLabel->setHidden(true);
    }
    m_humanReadableNameLabel->setText(printer->humanReadableName());
    // The size is set again because the state without a printer uses 18.
    m_humanReadableNameLabel->setFont(builder->defaultFontOfSize(20));
    m_nameLabel->setText(printer->name());
    // The image returned now is shown at once; one obtained later arrives in
    // printerIconManagerDidObtainIcon(), as this button is passed as the delegate.
    m_printerIconImageView->setImage(
        icons.iconForPrinter(GBPrinterIconPrinter::forPrinter(printer), MPPrinterIconSizeSmall, this));
    setNeedsLayout();
    layoutIfNeeded();
}

// Fills the one number of a localised distance format ("%1", shown with one decimal). A
// translation without exactly that one placeholder shows the number alone rather than text with
// a hole or a stray argument.
QString KRPrinterSelectionButton::distanceTextWithFormat(const QString &format, double value)
{
    // Takes whole runs of digits, so "%10" is seen as placeholder 10 and not as "%1" followed by a
    // zero.
    static const QRegularExpression placeholder(QStringLiteral("%(\\d+)"));
    QStringList found;
    for (auto it = placeholder.globalMatch(format); it.hasNext();)
        found << it.next().captured(1);
    const QString number = QLocale().toString(value, 'f', 1);
    // The list must be exactly one "1". In an English locale 2.34 with "%1 km" gives "2.3 km",
    // while "%1 of %2", "%1 %1" or a text without a placeholder gives "2.3".
    if (found != QStringList { QStringLiteral("1") })
        return number;
    return QString(format).replace(QStringLiteral("%1"), number);
}

QString KRPrinterSelectionButton::distanceText(std::optional<double> metres)
{
    if (!metres)
        return {};
    // The metres pass through single precision before the division. 1500 becomes 1.5 km, or about
    // 0.93 miles, which is shown as 0.9 with one decimal.
    const double km = double(float(*metres)) / 1000.0;
    if (platform::Locale::usesMetricSystem())
        return distanceTextWithFormat(platform::localizedString(QStringLiteral("cDistanceKmLabelText")), km);
    return distanceTextWithFormat(
        platform::localizedString(QStringLiteral("cDistanceMiLabelText")), km * kKilometresToMiles);
}

void KRPrinterSelectionButton::updateDistance()
{
    // Without a printer, or when its distance is unknown, the text becomes empty, which also
    // clears a former printer's distance.
    m_distanceLabel->setText(m_printer ? distanceText(GBPrinterKinds::distance(*m_printer)) : QString());
}

void KRPrinterSelectionButton::printerIconManagerDidObtainIcon(
    MPPrinterIconManager *, const QImage &icon, int, const MPPrinterIconPrinterPtr &printer)
{
    // Answers about a printer of another model are late: the view moved on.
    if (!GBPrinterIconPrinter::isIconFor(printer, m_printer))
        return;
    m_printerIconImageView->setImage(icon);
    // The positions depend on the picture's frame, so the button is laid out again for the new
    // image.
    setNeedsLayout();
    layoutIfNeeded();
}

void KRPrinterSelectionButton::locationManagerDidUpdateLocation(KRLocationManager *, const platform::LocationPtr &)
{
    // A hidden distance label means that no print location is shown, so the new location changes
    // nothing here.
    if (m_distanceLabel->isHidden())
        return;
    updateDistance();
    setNeedsLayout();
    layoutIfNeeded();
}

// Works from left to right: picture, then two lines of text, with the dot at the start of the
// second. Without a distance label the group is centred; with one it starts at the left edge and
// the text ends before the label.
void KRPrinterSelectionButton::layoutSubviews()
{
    Button::layoutSubviews();
    const QRectF b = bounds();
    KRPrinterCell::setupView(m_printerIconImageView, 50);
    const QSizeF picture = m_printerIconImageView->frame().size();
    const QSizeF first = m_humanReadableNameLabel->sizeThatFits(QSizeF());
    const QSizeF second = m_nameLabel->sizeThatFits(QSizeF());
    // The side of the dot, with 0 standing for no dot in the sums below.
    const qreal dot = m_availabilityImageView->isHidden() ? 0 : 9;

    qreal start = 0;
    qreal textLimit = b.width();
    if (m_distanceLabel->isHidden()) {
        // A picture of 50, a first line of 120 and a second of 100 with the dot need 50 + 10 +
        // max(120, 113) = 180, so a width of 300 starts the group at 60. If it does not fit, it
        // starts at 0 and the labels are cut to the width left.
        const qreal content = picture.width() + 10 + std::max(first.width(), second.width() + dot + 4);
        if (b.width() > content)
            start = roundHalfAway((b.width() - content) / 2);
    } else {
        m_distanceLabel->sizeToFit();
        const QSizeF distance = m_distanceLabel->frame().size();
        m_distanceLabel->setFrame(QRectF(b.width() - distance.width(),
            roundHalfAway((b.height() - distance.height()) / 2), distance.width(), distance.height()));
        // In a width of 300, a distance 60 wide starts at 240 and the text must end by 234. With
        // the picture 50 wide the text starts at 60, which leaves it 174.
        textLimit = m_distanceLabel->frame().left() - 6;
    }
    m_printerIconImageView->setFrame(
        QRectF(start, roundHalfAway((b.height() - picture.height()) / 2), picture.width(), picture.height()));
    const qreal x = m_printerIconImageView->frame().right() + 10;
    // The width is held at 0 or more, as a narrow button can put the text limit left of the text's
    // start.
    m_humanReadableNameLabel->setFrame(QRectF(x, 8, std::max<qreal>(0, textLimit - x), roundHalfAway(first.height())));
    QRectF line(x, m_humanReadableNameLabel->frame().bottom() + 1, std::max<qreal>(0, textLimit - x),
        roundHalfAway(second.height()));
    if (dot > 0) {
        m_availabilityImageView->setFrame(QRectF(x, roundHalfAway(line.center().y() - dot / 2), dot, dot));
        // Moving the left edge keeps the right one in place, so the name gives up 13 points to the
        // dot and its gap. The minimum keeps the line from getting a negative width when there is
        // no room.
        line.setLeft(std::min(line.right(), m_availabilityImageView->frame().right() + 4));
    } else {
        m_availabilityImageView->setFrame(QRectF(x, line.top(), 0, 0));
    }
    m_nameLabel->setFrame(line);
}
