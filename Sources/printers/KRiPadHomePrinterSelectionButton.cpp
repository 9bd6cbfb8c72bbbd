/*
 * Draws the current printer on the tablet's home card and registers a factory through which the
 * home screen gets the button. updateWithPrinter stores the printer, creates or deletes the dot,
 * requests the picture and sets the texts, then forces a layout. The dot's pointer is the shared
 * switch: dotTerm adds its width to the measured size and layoutSubviews shifts the name when it
 * is set. The measuring and layout code use the same margins, so a change to one needs the same
 * change in the other.
 */
#include "KRiPadHomePrinterSelectionButton.h"

#include "GBPrinterAdditions.h"

#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "Spoolcraft/PrintService/core/GBPrinterKinds.h"
#include "platform/Bundle.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using platform::ui::ImageView;
using platform::ui::Label;
using platform::ui::roundHalfAway;

namespace {

// The tablet home screen's printer band shows this button.
const bool registeredKRiPadHomePrinterSelectionButtonFactory = [] {
    // The constant exists for its initialiser, which registers the factory during static
    // initialisation. Each call of the factory makes a new button.
    KRPrintersUIBinding::setHomePrinterButtonFactory(
        []() -> KRHomePrinterButtonBinding * { return new KRiPadHomePrinterSelectionButton; });
    return true;
}();

} // namespace

KRiPadHomePrinterSelectionButton::KRiPadHomePrinterSelectionButton(const QRectF &frame)
    : KRButton(Type::Custom, frame)
{
    const auto builder = UIBuilderOrPlain(this);
    // This is a starting size; layoutSubviews sets the picture to 50 by 50.
    m_printerIconImageView = new ImageView(QRectF(0, 0, 64, 64));
    m_printerIconImageView->setContentMode(platform::ui::ContentMode::ScaleAspectFit);
    m_humanReadableNameLabel = new Label();
    m_humanReadableNameLabel->setFont(builder->boldDefaultFontOfSize(21));
    m_humanReadableNameLabel->setTextColor(QColor(76, 76, 76));
    m_nameLabel = new Label();
    m_nameLabel->setFont(builder->defaultFontOfSize(15));
    m_nameLabel->setTextColor(QColor(95, 95, 95));
    for (Label *label : { m_humanReadableNameLabel, m_nameLabel }) {
        label->setHighlightedTextColor(Qt::white);
        label->setBackgroundColor(Qt::transparent);
        label->setOpaque(false);
        label->setNumberOfLines(1);
        label->setLineBreakMode(platform::ui::LineBreakMode::TruncateTail);
        label->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleBottomMargin);
        label->setMinimumScaleFactor(0.5);
    }
    addSubview(m_printerIconImageView);
    addSubview(m_humanReadableNameLabel);
    addSubview(m_nameLabel);
    setBackgroundImage(KRUIBuilder::stretchableImage(QStringLiteral("Home_printer_cell_background_normal")), Normal);
    setBackgroundImage(
        KRUIBuilder::stretchableImage(QStringLiteral("Home_printer_cell_background_pressed")), Highlighted);
}

KRiPadHomePrinterSelectionButton::~KRiPadHomePrinterSelectionButton()
{
    // The icon manager must let go of this button before it is destroyed, or a late answer would
    // call a dead delegate.
    MPPrinterIconManager::sharedPrinterIconManager().cancelForDelegate(this);
}

void KRiPadHomePrinterSelectionButton::setHighlighted(bool highlighted)
{
    // While the highlight is forced, requests to change it are ignored for the button and both
    // labels alike, so they can't get out of step.
    if (isForceHighlighted())
        return;
    KRButton::setHighlighted(highlighted);
    m_humanReadableNameLabel->setHighlighted(highlighted);
    m_nameLabel->setHighlighted(highlighted);
}

void KRiPadHomePrinterSelectionButton::setupAvailabilityView()
{
    // Repeated updates keep the existing view, and just its image changes.
    if (m_availabilityImageView)
        return;
    m_availabilityImageView = new ImageView();
    m_availabilityImageView->setAutoresizingMask(
        platform::ui::FlexibleRightMargin | platform::ui::FlexibleBottomMargin);
    addSubview(m_availabilityImageView);
}

void KRiPadHomePrinterSelectionButton::removeAvailabilityView()
{
    delete m_availabilityImageView;
    // The pointer must be cleared, since the layout and the measuring test it to learn whether a
    // dot is shown.
    m_availabilityImageView = nullptr;
}

void KRiPadHomePrinterSelectionButton::updateWithPrinter(const GBPrinter::Ptr &printer)
{
    // The printer is stored before the icon is requested, because the answer is checked against
    // this field.
    m_printer = printer;
    auto &icons = MPPrinterIconManager::sharedPrinterIconManager();
    icons.cancelForDelegate(this);
    if (!printer || GBPrinterKinds::isMSVPrinter(*printer)) {
        removeAvailabilityView();
    } else {
        setupAvailabilityView();
        m_availabilityImageView->setImage(GBPrinterAdditions::statusImageForPrinter(*printer));
    }
    m_printerIconImageView->setImage(
        icons.iconForPrinter(GBPrinterIconPrinter::forPrinter(printer), MPPrinterIconSizeNormal, this));
    // A printer lacking either name is shown with the two placeholder texts. Those may shrink to
    // fit; real names keep their size and are truncated at the tail.
    const bool named = printer && !printer->name().isEmpty() && !printer->humanReadableName().isEmpty();
    m_humanReadableNameLabel->setAdjustsFontSizeToFitWidth(!named);
    m_nameLabel->setAdjustsFontSizeToFitWidth(!named);
    m_humanReadableNameLabel->setText(
        named ? printer->humanReadableName() : platform::localizedString(QStringLiteral("cNoPrinterFound")));
    m_nameLabel->setText(named ? printer->name() : platform::localizedString(QStringLiteral("cTapToSelectPrinter")));
    setNeedsLayout();
    layoutIfNeeded();
}

void KRiPadHomePrinterSelectionButton::printerIconManagerDidObtainIcon(
    MPPrinterIconManager *, const QImage &icon, int, const MPPrinterIconPrinterPtr &printer)
{
    // Answers about a printer of another model are late: the view moved on.
    if (!GBPrinterIconPrinter::isIconFor(printer, m_printer))
        return;
    m_printerIconImageView->setImage(icon);
}

qreal KRiPadHomePrinterSelectionButton::dotTerm() const
{
    if (!m_availabilityImageView)
        return 0;
    // The 7 is the gap between dot and name. An image 9 wide gives 16, the same shift
    // layoutSubviews uses; wider images count as 26 at most.
    return std::min<qreal>(m_availabilityImageView->sizeThatFits(QSizeF()).width(), 26) + 7;
}

QSizeF KRiPadHomePrinterSelectionButton::sizeThatFits(const QSizeF &) const
{
    const qreal first = m_humanReadableNameLabel->sizeThatFits(QSizeF()).width();
    const qreal second = m_nameLabel->sizeThatFits(QSizeF()).width();
    // From the left: margin 33, picture 50, gap 16, text, margin 33. With a first line of 120 and
    // a second of 90 plus 16 for the dot, the text needs 120 and the button is 252 wide.
    return QSizeF(roundHalfAway(50 + 16 + 33 + std::max(first, second + dotTerm()) + 33), frame().height());
}

void KRiPadHomePrinterSelectionButton::sizeToFit()
{
    setFrame(QRectF(frame().topLeft(), sizeThatFits(frame().size())));
}

void KRiPadHomePrinterSelectionButton::layoutSubviews()
{
    KRButton::layoutSubviews();
    const QRectF b = bounds();
    const QRectF picture(33, roundHalfAway((b.height() - 50) / 2), 50, 50);
    m_printerIconImageView->setFrame(picture);
    const qreal x = picture.right() + 16;
    // This is the inverse of sizeThatFits: a button 252 wide leaves 252 - 83 - 16 - 33 = 120 for
    // the text. A button too narrow for its margins gets 0, not a negative width.
    const qreal width = std::max<qreal>(0, b.width() - picture.right() - 16 - 33);
    const qreal firstHeight = roundHalfAway(m_humanReadableNameLabel->sizeThatFits(QSizeF(width, 0)).height());
    const qreal secondHeight = roundHalfAway(m_nameLabel->sizeThatFits(QSizeF(width, 0)).height());
    // The two lines are centred as one block. With a height of 90 and lines of 25 and 18, the
    // block starts at 23.5, rounded to 24, and the second line runs from 49 to 67.
    const qreal top = roundHalfAway((b.height() - firstHeight - secondHeight) / 2);
    m_humanReadableNameLabel->setFrame(QRectF(x, top, width, firstHeight));
    QRectF second(x, top + firstHeight, width, secondHeight);
    if (m_availabilityImageView) {
        // The dot is centred on the second line; for a line from 49 to 67 the centre is 58, so the
        // dot starts at 53.5, rounded to 54. The name gives up 16 of its width for it.
        m_availabilityImageView->setFrame(QRectF(x, roundHalfAway(second.center().y() - 4.5), 9, 9));
        second = QRectF(x + 16, second.top(), std::max<qreal>(0, width - 16), secondHeight);
    }
    m_nameLabel->setFrame(second);
}
