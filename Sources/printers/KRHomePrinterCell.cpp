/*
 * Shows a printer in a cell that has three looks: a named printer, a prompt to choose one, and a
 * search in progress. A static registration gives the printers UI binding a factory that picks the
 * cell class by the kind of printer. updateForPrinter chooses between printer and prompt, while
 * the search methods start and stop the spinner. layoutSubviews then reads what these left behind,
 * namely whether the spinner runs and which pictures are in the content view, so each of them ends
 * by forcing a layout.
 */
#include "KRHomePrinterCell.h"

#include "GBPrinterAdditions.h"
#include "KRPrinterTypeIconsHolder.h"

#include "Sources/ui/KRActivityIndicatorView.h"
#include "Sources/ui/KRAttributedLabel.h"
#include "Sources/ui/MPUIManager.h"
#include "Spoolcraft/PrintService/core/GBPrinterKinds.h"
#include "platform/Bundle.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using platform::ui::Label;
using platform::ui::roundHalfAway;

namespace {

// The constant exists so that its initialiser runs at static initialisation and registers the
// factory. cellHeight() is also called then, so it must not depend on anything set up later.
const bool registeredKRHomePrinterCellFactory = [] {
    KRPrintersUIBinding::setHomePrinterCellFactory(
        [](const GBPrinter::Ptr &printer) -> KRHomePrinterCellBinding * {
            return KRHomePrinterCellFactory::newCellForPrinter(printer);
        },
        KRHomePrinterCell::cellHeight());
    return true;
}();

bool homePrinterIsNamed(const GBPrinter::Ptr &printer)
{
    // Both names are required: a printer that lacks either one gets the same prompt as no printer.
    return printer && !printer->name().isEmpty() && !printer->humanReadableName().isEmpty();
}

} // namespace

KRHomePrinterCell *KRHomePrinterCellFactory::newCellForPrinter(const GBPrinter::Ptr &printer)
{
    // A null printer must not be dereferenced and gets the plain cell.
    if (printer && GBPrinterKinds::isWiFiPrinter(*printer))
        return new KRWiFiHomePrinterCell;
    return new KRHomePrinterCell;
}

KRHomePrinterCell::KRHomePrinterCell()
    : KRHomePrinterCell(cellReuseIdentifier())
{ }

KRHomePrinterCell::KRHomePrinterCell(const QString &reuseIdentifier)
    : KRPrinterCell(reuseIdentifier)
{
    setUpHomeSubviews();
}

void KRHomePrinterCell::setUpHomeSubviews()
{
    const auto builder = UIBuilderOrPlain(this);
    humanReadableNameLabel()->setFont(builder->defaultFontOfSize(18));
    humanReadableNameLabel()->setTextColor(Qt::black);
    nameLabel()->setFont(builder->defaultFontOfSize(15));
    nameLabel()->setTextColor(builder->labelTextDefaultColor());
    humanReadableNameLabel()->setHighlightedTextColor(Qt::white);
    nameLabel()->setHighlightedTextColor(Qt::white);
    // These come after the styling above because activityLabel() copies the name label's font and
    // colours once, when it is first called.
    contentView()->addSubview(activityIndicator());
    contentView()->addSubview(activityLabel());
}

KRActivityIndicatorView *KRHomePrinterCell::activityIndicator()
{
    if (!m_activityIndicator) {
        m_activityIndicator = new KRActivityIndicatorView();
        m_activityIndicator->setHidesWhenStopped(true);
        // The indicator gets its size here, and the layout later keeps that size and changes only
        // the position.
        m_activityIndicator->sizeToFit();
    }
    return m_activityIndicator;
}

Label *KRHomePrinterCell::activityLabel()
{
    if (!m_activityLabel) {
        m_activityLabel = new Label(contentView()->bounds());
        m_activityLabel->setText(platform::localizedString(QStringLiteral("cSearchingPrinters")));
        m_activityLabel->setFont(humanReadableNameLabel()->font());
        m_activityLabel->setTextColor(humanReadableNameLabel()->textColor());
        m_activityLabel->setHighlightedTextColor(humanReadableNameLabel()->highlightedTextColor());
        m_activityLabel->setBackgroundColor(humanReadableNameLabel()->backgroundColor());
        m_activityLabel->setOpaque(false);
        m_activityLabel->setAdjustsFontSizeToFitWidth(true);
        m_activityLabel->setMinimumScaleFactor(0.3);
        m_activityLabel->setHidden(true);
    }
    return m_activityLabel;
}

void KRHomePrinterCell::showPrintersSearchActivity()
{
    if (activityIndicator()->isAnimating())
        return;
    // The animation starts before the layout, because layoutSubviews takes a running spinner as
    // the sign that a search is on. A repeated call returns above without another layout.
    activityIndicator()->startAnimating();
    setNeedsLayout();
    layoutIfNeeded();
}

void KRHomePrinterCell::hidePrintersSearchActivity()
{
    if (!activityIndicator()->isAnimating())
        return;
    // Stopping first lets the forced layout bring back the labels and pictures that were hidden
    // for the search.
    activityIndicator()->stopAnimating();
    setNeedsLayout();
    layoutIfNeeded();
}

bool KRHomePrinterCell::isShowingPrintersSearchActivity() const
{
    // Reads the member instead of calling activityIndicator(), so that asking does not create the
    // spinner.
    return m_activityIndicator && m_activityIndicator->isAnimating();
}

void KRHomePrinterCell::updateForPrinter(const GBPrinter::Ptr &printer, bool selected)
{
    if (homePrinterIsNamed(printer)) {
        // Undoes the shrinking that setUpNoPrinterView turns on, as the same cell may show the
        // prompt first and a printer later.
        humanReadableNameLabel()->setAdjustsFontSizeToFitWidth(false);
        nameLabel()->setAdjustsFontSizeToFitWidth(false);
        KRPrinterCell::updateForPrinter(printer, selected);
    } else {
        setUpNoPrinterView();
    }
    setNeedsLayout();
    layoutIfNeeded();
}

void KRHomePrinterCell::updateLabelColorsForPrinter(const GBPrinter::Ptr &, bool)
{
    // The colours are the same for each printer, selected or not, so both arguments are ignored.
    humanReadableNameLabel()->setTextColor(Qt::black);
    nameLabel()->setTextColor(UIBuilderOrPlain(this)->lightGreyTextColor());
}

void KRHomePrinterCell::updateIconsForPrinter(const GBPrinter::Ptr &printer, bool)
{
    KRPrinterTypeIconsHolder *holder = printerIconsHolder();
    // A null printer counts as unavailable and gets the disabled state.
    holder->setState(
        printer && printer->isAvailable() ? KRPrinterTypeIconsHolder::Normal : KRPrinterTypeIconsHolder::Disabled);
    holder->setShowingWiFiPrinterIcon(false);
    holder->setShowingCloudPrinterIcon(false);
    cancelIconRequests();
    if (printer && GBPrinterKinds::isMSVPrinter(*printer)) {
        // Taking the view out, rather than clearing its image, is what tells layoutSubviews to
        // give its space to the name label.
        statusImageView()->removeFromSuperview();
    } else {
        // Put back first, since an earlier update for another kind of printer or for the prompt
        // may have removed it.
        returnToContentView(statusImageView());
        statusImageView()->setImage(printer ? GBPrinterAdditions::statusImageForPrinter(*printer) : QImage());
    }
    showPrinterIcon(printer, MPPrinterIconSizeSmall);
}

void KRHomePrinterCell::setUpNoPrinterView()
{
    // The attributed text is cleared before the plain text and colour are set, so that styling
    // from a previous printer does not linger.
    humanReadableNameLabel()->setAttributedString(std::nullopt);
    humanReadableNameLabel()->setTextColor(Qt::black);
    nameLabel()->setTextColor(UIBuilderOrPlain(this)->lightGreyTextColor());
    humanReadableNameLabel()->setAdjustsFontSizeToFitWidth(true);
    nameLabel()->setAdjustsFontSizeToFitWidth(true);
    statusImageView()->removeFromSuperview();
    // layoutSubviews reserves room for the icon only while it is in the content view, so it has to
    // be there for the unknown-printer picture.
    returnToContentView(printerIconImageView());
    // Pending requests are cancelled before the placeholder is set, so that the icon of a former
    // printer is not meant to arrive after it.
    cancelIconRequests();
    printerIconImageView()->setImage(MPPrinterIconManager::unknownPrinterIcon());
    humanReadableNameLabel()->setText(platform::localizedString(QStringLiteral("cNoPrinterFound")));
    nameLabel()->setText(platform::localizedString(QStringLiteral("cTapToSelectPrinter")));
}

void KRHomePrinterCell::layoutSubviews()
{
    // The base layout runs first, so that the frames and hidden flags set below have the last
    // word.
    KRPrinterCell::layoutSubviews();
    colorImageView()->setHidden(true);
    const QRectF content = contentView()->frame();
    const bool searching = isShowingPrintersSearchActivity();
    activityLabel()->setHidden(!searching);
    // One flag hides or shows the four views together, so the ordinary content returns as soon as
    // a layout finds the spinner stopped.
    for (platform::ui::View *view : { static_cast<platform::ui::View *>(humanReadableNameLabel()),
             static_cast<platform::ui::View *>(nameLabel()), static_cast<platform::ui::View *>(printerIconImageView()),
             static_cast<platform::ui::View *>(statusImageView()) })
        view->setHidden(searching);

    if (searching) {
        KRActivityIndicatorView *spinner = activityIndicator();
        const QSizeF size = spinner->frame().size();
        spinner->setFrame(
            QRectF(20, roundHalfAway((content.height() - size.height()) / 2), size.width(), size.height()));
        const qreal x = spinner->frame().right() + 10;
        // Leaves a gap of 10 before the text and 10 after it. In a cell 320 wide with a spinner 20
        // wide, the spinner ends at 40 and the text runs from 50 for 260, up to 310. A very narrow
        // cell gives 0 instead of a negative width.
        const qreal width = std::max<qreal>(0, content.width() - spinner->frame().right() - 20);
        const qreal height = roundHalfAway(activityLabel()->sizeThatFits(QSizeF(width, 0)).height());
        activityLabel()->setFrame(QRectF(x, roundHalfAway(spinner->frame().center().y() - height / 2), width, height));
        return;
    }

    qreal pictureRight = 0;
    qreal pictureWidth = 0;
    // An icon that is out of the content view or has no image takes no space, and both picture
    // values stay 0.
    if (isInContentView(printerIconImageView()) && !printerIconImageView()->image().isNull()) {
        setupView(printerIconImageView(), 50);
        printerIconImageView()->setContentMode(platform::ui::ContentMode::ScaleAspectFit);
        // The size is read after setupView has run; the next step replaces only the position.
        const QSizeF size = printerIconImageView()->frame().size();
        printerIconImageView()->setFrame(
            QRectF(20, roundHalfAway((content.height() - size.height()) / 2), size.width(), size.height()));
        pictureRight = printerIconImageView()->frame().right();
        pictureWidth = size.width();
    }
    const qreal x = pictureRight + 8;
    // With a content width of 320 and a picture 50 wide, the text starts at 78 and is 234 wide,
    // which leaves 8 at the right. Without a picture it starts at 8 and is 284 wide, since the 20
    // is taken off in both cases.
    const qreal width = std::max<qreal>(0, content.width() - 20 - pictureWidth - 16);
    const qreal firstHeight = roundHalfAway(humanReadableNameLabel()->sizeThatFits(QSizeF(width, 0)).height());
    humanReadableNameLabel()->setFrame(QRectF(x, 20, width, firstHeight));
    const qreal secondHeight = roundHalfAway(nameLabel()->sizeThatFits(QSizeF(width, 0)).height());
    QRectF second(x, humanReadableNameLabel()->frame().bottom() + 2, width, secondHeight);
    if (isInContentView(statusImageView())) {
        // The status picture is 10 by 10, so taking 5 from the middle of the second line centres
        // it on that line.
        statusImageView()->setFrame(QRectF(x, roundHalfAway(second.center().y() - 5), 10, 10));
        // The name moves right by 18, the picture's 10 and a gap of 8, and loses the same 18 in
        // width, so its right edge stays put. From x 78 and width 234 it goes to 96 and 216, still
        // ending at 312.
        second = QRectF(
            statusImageView()->frame().right() + 8, second.top(), std::max<qreal>(0, width - 18), secondHeight);
    }
    nameLabel()->setFrame(second);
}
