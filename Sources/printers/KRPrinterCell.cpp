/*
 * Fills and lays out a reusable printer row. An update stores the printer, replaces the swipe
 * buttons, sets texts and colours, decides between status dot and picture, then lays out at once;
 * the search variant runs that same update and then rewrites the lines. The picture may arrive
 * later from the icon manager and is checked against the stored printer. The dot and the picture
 * are taken out of the content view when not wanted, and layout reads that membership to place the
 * second line. Taps on swipe buttons go to the delegate, which does the work.
 */
#include "KRPrinterCell.h"

#include "GBPrinterAdditions.h"
#include "KRPrinterTypeIconsHolder.h"

#include "Sources/ui/KRAttributedLabel.h"
#include "Sources/ui/KRFormattedButton.h"
#include "Sources/ui/MPUIManager.h"
#include "Spoolcraft/PrintService/core/GBPrinterKinds.h"
#include "Spoolcraft/PrintService/core/KRPrintServicesAccountManagerBinding.h"
#include "platform/Bundle.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using platform::ui::Button;
using platform::ui::ImageView;
using platform::ui::Label;
using platform::ui::roundHalfAway;
using platform::ui::View;

namespace {

const QColor kPrinterCellFirstLineColor = QColor::fromRgbF(0.2, 0.2, 0.2);
const QColor kPrinterCellSecondLineColor(139, 139, 139);
const QColor kPrinterCellSearchTextColor = QColor::fromRgbF(0.3725, 0.3725, 0.3725);

// Without an account manager the user counts as signed out.
bool cloudUserSignedIn()
{
    const auto accounts = KRPrintServicesAccountManagerBinding::defaultManager();
    return accounts && !accounts->cloudUser().isEmpty();
}

// Hands over a new button without a parent. It is a KRFormattedButton behind the Button pointer,
// which rightButtonsForPrinter() relies on when it casts.
Button *printerCellActionButton(const QString &image, const QString &titleKey, const QColor &background,
    const std::shared_ptr<MPUIBuilder> &builder)
{
    auto *button = new KRFormattedButton();
    button->setImage(platform::NamedImageCache::imageNamed(image));
    button->setTitle(platform::localizedString(titleKey));
    button->setTitleColor(Qt::white);
    button->setBackgroundColor(background);
    button->setOpaque(true);
    button->titleLabel()->setFont(builder->defaultFontOfSize(13));
    button->titleLabel()->setTextAlignment(platform::ui::TextAlignment::Center);
    return button;
}

} // namespace

KRPrinterCell::KRPrinterCell()
    : KRPrinterCell(cellReuseIdentifier())
{ }

KRPrinterCell::KRPrinterCell(const QString &reuseIdentifier)
    : KRScrolledTableViewCell(Style::Default, reuseIdentifier)
{
    setUpSubviews();
}

KRPrinterCell::~KRPrinterCell()
{
    // Requests name this cell as their delegate, so they have to end before it is gone.
    cancelIconRequests();
    // Views that left the content view are the cell's to delete.
    for (View *view : { static_cast<View *>(m_statusImageView), static_cast<View *>(m_printerIconImageView) })
        if (!view->superview())
            delete view;
}

// Runs once, from the constructor; later updates reuse these views. Text colours are left out
// because updateLabelColorsForPrinter() sets them for each printer.
void KRPrinterCell::setUpSubviews()
{
    const auto builder = UIBuilderOrPlain(this);
    m_colorImageView = new ImageView();
    m_colorImageView->setContentMode(platform::ui::ContentMode::Center);

    m_humanReadableNameLabel = new KRAttributedLabel();
    m_humanReadableNameLabel->setFont(builder->defaultFontOfSize(17));
    m_nameLabel = new Label();
    m_nameLabel->setFont(builder->defaultFontOfSize(13));
    for (Label *label : { static_cast<Label *>(m_humanReadableNameLabel), m_nameLabel }) {
        label->setBackgroundColor(Qt::transparent);
        label->setOpaque(false);
        label->setLineBreakMode(platform::ui::LineBreakMode::TruncateTail);
        label->setAutoresizingMask(platform::ui::FlexibleWidth);
    }

    m_printerIconsHolder = new KRPrinterTypeIconsHolder();
    m_printerIconsHolder->setAutoresizingMask(platform::ui::FlexibleLeftMargin);
    m_statusImageView = new ImageView();
    m_statusImageView->setContentMode(platform::ui::ContentMode::ScaleAspectFit);
    m_printerIconImageView = new ImageView();
    m_printerIconImageView->setContentMode(platform::ui::ContentMode::ScaleAspectFit);

    View *content = contentView();
    content->addSubview(m_colorImageView);
    content->addSubview(m_humanReadableNameLabel);
    content->addSubview(m_nameLabel);
    content->addSubview(m_printerIconsHolder);
    content->addSubview(m_statusImageView);
    content->addSubview(m_printerIconImageView);
}

// The order is add to cloud, name, delete. A Wi-Fi printer that is not a cloud printer and has
// manually added services gets all three while a cloud user is signed in, and just the last two
// otherwise. A null printer gets none.
QList<Button *> KRPrinterCell::rightButtonsForPrinter(const GBPrinter::Ptr &printer)
{
    QList<Button *> buttons;
    if (!printer)
        return buttons;
    const auto builder = UIBuilderOrPlain(this);
    const QColor grey = QColor::fromRgbF(0.8, 0.8, 0.8);
    const bool wifi = GBPrinterKinds::isWiFiPrinter(*printer);
    const bool cloud = GBPrinterKinds::isCloudPrintPrinter(*printer);
    bool addedAsCloud = false;
    if (wifi && !cloud && cloudUserSignedIn()) {
        Button *add
            = printerCellActionButton(QStringLiteral("add-orvio-icon"), QStringLiteral("cAddAsOrvioer"), grey, builder);
        // The handler holds a bare pointer to the cell, so the button must not fire after the cell
        // is deleted.
        add->addTarget([this](platform::ui::Control *) { addAsOrvioer(); }, platform::ui::Control::TouchUpInside);
        buttons << add;
        addedAsCloud = true;
    }
    if (wifi || cloud) {
        Button *name = printerCellActionButton(
            QStringLiteral("add-name-icon"), QStringLiteral("cAddNameButtonTitle"), grey, builder);
        // The separator divides this button from the add button before it; with no such button an
        // invalid colour is passed.
        static_cast<KRFormattedButton *>(name)->setSeparatorColor(addedAsCloud ? QColor(152, 152, 152) : QColor());
        name->addTarget([this](platform::ui::Control *) { addName(); }, platform::ui::Control::TouchUpInside);
        buttons << name;
    }
    if (printer->hasManuallyAddedServices()) {
        Button *remove = printerCellActionButton(
            QStringLiteral("delete-printer-icon"), QStringLiteral("cDelete"), QColor(236, 53, 59), builder);
        remove->addTarget([this](platform::ui::Control *) { deletePrinter(); }, platform::ui::Control::TouchUpInside);
        buttons << remove;
    }
    return buttons;
}

// Removes nothing itself: the delegate gets the cell and can read its printer(). The cell doesn't
// own the delegate, so clear it before the delegate is destroyed.
void KRPrinterCell::deletePrinter()
{
    if (m_delegate)
        m_delegate->printerCellWantsToDeletePrinter(this);
}

void KRPrinterCell::addName()
{
    if (m_delegate)
        m_delegate->printerCellWantsToAddPrinterName(this);
}

void KRPrinterCell::addAsOrvioer()
{
    if (m_delegate)
        m_delegate->printerCellWantsToAddPrinterAsOrvioer(this);
}

void KRPrinterCell::showPrinterBasics(const GBPrinter::Ptr &printer)
{
    // A reused row may still be swiped open for the previous printer, so it is closed without
    // animation before its buttons change.
    hideRightButtonsAnimated(false);
    platform::ui::Animation::performWithoutAnimation([&] { setRightButtons(rightButtonsForPrinter(printer)); });
    // Must be set before a picture is requested, because the answer is compared with this printer.
    m_printer = printer;
    m_nameLabel->setText(printer ? printer->name() : QString());
    m_humanReadableNameLabel->setText(printer ? printer->humanReadableName() : QString());
    // A null printer gets the colour badge, as just a known monochrome one gets the other.
    m_colorImageView->setImage(platform::NamedImageCache::imageNamed(
        printer && printer->isMonochrome() ? QStringLiteral("bw-printer-icon") : QStringLiteral("color-printer-icon")));
}

// Layout comes last because it measures the new texts and checks whether the status dot is still
// in the content view.
void KRPrinterCell::updateForPrinter(const GBPrinter::Ptr &printer, bool selected)
{
    showPrinterBasics(printer);
    updateLabelColorsForPrinter(printer, selected);
    updateIconsForPrinter(printer, selected);
    setNeedsLayout();
    layoutIfNeeded();
}

void KRPrinterCell::updateLabelColorsForPrinter(const GBPrinter::Ptr &printer, bool selected)
{
    // The selected printer keeps the normal colours even when it is unavailable.
    if (selected || (printer && printer->isAvailable())) {
        m_humanReadableNameLabel->setTextColor(kPrinterCellFirstLineColor);
        m_nameLabel->setTextColor(kPrinterCellSecondLineColor);
    } else {
        const QColor grey = UIBuilderOrPlain(this)->lightGreyTextColor();
        m_humanReadableNameLabel->setTextColor(grey);
        m_nameLabel->setTextColor(grey);
    }
}

void KRPrinterCell::updateIconsForPrinter(const GBPrinter::Ptr &printer, bool selected)
{
    // With an accessory the holder keeps its earlier state. Otherwise selection wins over
    // availability, so an unavailable selected printer still shows as selected.
    if (accessoryType() == AccessoryType::None)
        m_printerIconsHolder->setState(selected     ? KRPrinterTypeIconsHolder::Selected
                : printer && printer->isAvailable() ? KRPrinterTypeIconsHolder::Normal
                                                    : KRPrinterTypeIconsHolder::Disabled);
    // Needed here although showPrinterIcon() cancels too: the early return below skips that call,
    // and the previous printer's request would stay open.
    cancelIconRequests();
    if (printer && GBPrinterKinds::isMSVPrinter(*printer)) {
        m_statusImageView->removeFromSuperview();
    } else {
        returnToContentView(m_statusImageView);
        m_statusImageView->setImage(printer ? GBPrinterAdditions::statusImageForPrinter(*printer) : QImage());
    }
    // Unless the picture is forced, dot and picture exclude each other: an MSV printer has lost
    // its dot above and goes on to the picture, while another printer, or null, keeps the dot and
    // loses the picture.
    if (!m_shouldAlwaysShowPrinterIcon && isInContentView(m_statusImageView)) {
        m_printerIconImageView->removeFromSuperview();
        return;
    }
    showPrinterIcon(printer, MPPrinterIconSizeNormal);
}

void KRPrinterCell::showPrinterIcon(const GBPrinter::Ptr &printer, int sizeKind)
{
    cancelIconRequests();
    returnToContentView(m_printerIconImageView);
    // The returned image is shown straight away; a later one comes through
    // printerIconManagerDidObtainIcon().
    m_printerIconImageView->setImage(MPPrinterIconManager::sharedPrinterIconManager().iconForPrinter(
        GBPrinterIconPrinter::forPrinter(printer), sizeKind, this));
}

void KRPrinterCell::cancelIconRequests()
{
    MPPrinterIconManager::sharedPrinterIconManager().cancelForDelegate(this);
}

// Does nothing for a view that is already there, so it can be called on each update.
void KRPrinterCell::returnToContentView(View *view)
{
    if (view->superview() != contentView())
        contentView()->addSubview(view);
}

bool KRPrinterCell::isInContentView(const View *view) const
{
    return view->superview() == contentView();
}

void KRPrinterCell::updateForPrinter(
    const GBPrinter::Ptr &printer, const QString &searchText, const QStringList &keywords, bool selected)
{
    if (searchText.isEmpty()) {
        // Drops the highlighted text that a reused cell may carry from an earlier search.
        m_humanReadableNameLabel->setAttributedString(std::nullopt);
        updateForPrinter(printer, selected);
        return;
    }
    updateForPrinter(printer, selected);
    // The first line is about to show the search text. If that is the printer's name, the second
    // line switches to the human-readable name so the name doesn't appear twice: searching "lp1"
    // for a printer called "Office" gives "lp1" above "Office". This has to follow the plain
    // update, which writes the name there.
    if (printer && printer->name() == searchText)
        m_nameLabel->setText(printer->humanReadableName());
    m_humanReadableNameLabel->setAttributedString(attributedStringWithText(searchText, keywords, printer));
    m_humanReadableNameLabel->setApplyingAttributedStringColor(true);
    setNeedsLayout();
    layoutIfNeeded();
}

// Builds one run for the whole text, then one more for each keyword match. "Office Printer" with
// the keyword "pri" gives a run at 0 of length 14 and a black one at 7 of length 3, as case is
// ignored.
std::optional<KRAttributedString> KRPrinterCell::attributedStringWithText(
    const QString &text, const QStringList &keywords, const GBPrinter::Ptr &printer) const
{
    if (text.isNull())
        return std::nullopt;
    KRAttributedString string;
    string.string = text;
    KRAttributedString::Run whole;
    whole.length = int(text.size());
    // For an unavailable printer this copies the label's current colour, so the label colours must
    // be updated first. A selected but unavailable printer thus gets the normal first-line colour.
    whole.foregroundColor
        = printer && printer->isAvailable() ? kPrinterCellSearchTextColor : m_humanReadableNameLabel->textColor();
    string.runs << whole;
    for (const QString &keyword : keywords) {
        // An empty keyword would match without moving the search on, and the loop would never end.
        if (keyword.isEmpty())
            continue;
        qsizetype from = 0;
        while (true) {
            const qsizetype found = text.indexOf(keyword, from, Qt::CaseInsensitive);
            if (found < 0)
                break;
            KRAttributedString::Run match;
            match.location = int(found);
            match.length = int(keyword.size());
            match.foregroundColor = QColor(Qt::black);
            string.runs << match;
            // Continues after the match, so matches of one keyword don't overlap: "aa" is found
            // once in "aaa". Different keywords can still overlap each other.
            from = found + keyword.size();
        }
    }
    return string;
}

// Gives the view the asked width and a height in the image's proportion. At width 40, a 100 by 50
// image gets a 40 by 20 frame and is scaled down; a 20 by 10 image gets the same frame but is
// centred at its own size.
void KRPrinterCell::setupView(ImageView *view, qreal width)
{
    view->sizeToFit();
    const QSizeF fitted = view->frame().size();
    view->setContentMode(
        fitted.width() > width ? platform::ui::ContentMode::ScaleAspectFit : platform::ui::ContentMode::Center);
    // Without a width there is no proportion to compute, and the division below would be by zero.
    if (fitted.width() <= 0)
        return;
    view->setFrame(QRectF(view->frame().topLeft(), QSizeF(width, fitted.height() * width / fitted.width())));
}

void KRPrinterCell::printerIconManagerDidObtainIcon(
    MPPrinterIconManager *, const QImage &icon, int, const MPPrinterIconPrinterPtr &printer)
{
    // Answers about a printer of another model are late: the view moved on.
    if (!GBPrinterIconPrinter::isIconFor(printer, m_printer))
        return;
    m_printerIconImageView->setImage(icon);
    if (!m_shouldAlwaysShowPrinterIcon) {
        setNeedsLayout();
        layoutIfNeeded();
    }
}

void KRPrinterCell::layoutSubviews()
{
    // Goes first because the content view's frame is read right after it.
    KRScrolledTableViewCell::layoutSubviews();
    const QRectF content = contentView()->frame();
    const QSizeF iconSize = printerIconSize();
    // With a content height of 81 and a picture of 50, the top is 15.5, rounded to 16. This space
    // is kept even when the picture has been removed, so texts line up across rows.
    const QRectF picture(
        16, roundHalfAway((content.height() - iconSize.height()) / 2), iconSize.width(), iconSize.height());
    m_printerIconImageView->setFrame(picture);

    m_printerIconsHolder->sizeToFit();
    const QSizeF holderSize = m_printerIconsHolder->frame().size();
    m_printerIconsHolder->setFrame(QRectF(content.width() - 16 - holderSize.width(),
        roundHalfAway((content.height() - holderSize.height()) / 2), holderSize.width(), holderSize.height()));

    const bool badge = !m_colorImageView->isHidden();
    const qreal x = picture.right() + 16;
    // The 32 is a gap of 16 on each side of the text. With a picture of width 50 its right edge is
    // 66; a holder starting at 284 leaves 186, so the text runs from 82 to 268. The floor of 0
    // covers rows too narrow for text.
    const qreal width = std::max<qreal>(0, m_printerIconsHolder->frame().left() - picture.right() - 32);
    const qreal firstHeight = roundHalfAway(m_humanReadableNameLabel->sizeThatFits(QSizeF(width, 0)).height());
    // A visible badge needs a third row, so the lines move up from 20 to 11.
    m_humanReadableNameLabel->setFrame(QRectF(x, badge ? 11 : 20, width, firstHeight));

    // Takes the first line's height, not one measured from its own smaller font. With the badge
    // and a height of 21, the first line spans 11 to 32 and this one 34 to 55.
    QRectF second(x, m_humanReadableNameLabel->frame().bottom() + 2, width, firstHeight);
    if (isInContentView(m_statusImageView)) {
        m_statusImageView->sizeToFit();
        const QSizeF dot = m_statusImageView->frame().size();
        m_statusImageView->setFrame(
            QRectF(x, roundHalfAway(second.center().y() - dot.height() / 2), dot.width(), dot.height()));
        // Moves just the left edge, so the right edge stays aligned with the first line: a dot 10
        // wide makes the name start 18 further in and become 18 narrower.
        second.setLeft(second.left() + dot.width() + 8);
    }
    m_nameLabel->setFrame(second);

    if (badge) {
        m_colorImageView->sizeToFit();
        const QSizeF size = m_colorImageView->frame().size();
        // Centres the badge 16 above the bottom: at content height 81, a badge 12 high starts at
        // 59 and has its middle at 65.
        m_colorImageView->setFrame(
            QRectF(x, roundHalfAway(content.height() - 16 - size.height() / 2), size.width(), size.height()));
    }
}
