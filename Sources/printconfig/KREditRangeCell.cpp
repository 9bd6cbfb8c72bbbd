/*
 * Turns the text of two number fields into a page range and back, leaving parsing, validity and
 * keystroke checks to KRPageRangeValues with m_maxRange as the limit. The fields hold the only
 * copy of the range, so range() parses them on each call, and setMaxRange() leaves their text
 * alone, so it belongs before setRange(). Text changes reach the cell's delegate through
 * notifications, while keystrokes, the start of editing and Return come in as text field delegate
 * calls. Both fields share one toolbar, whose segments move the focus and whose Done button ends
 * editing only when the range is valid.
 */
#include "KREditRangeCell.h"

#include "KRPageRangeValues.h"

#include "Sources/ui/KRAlertController.h"
#include "Sources/ui/KRSegmentedControl.h"
#include "Sources/ui/MPUIManager.h"
#include "foundation/GBSystemVersion.h"

#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/NamedImageCache.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Toolbar.h"

#include <cmath>

using namespace platform::ui;

namespace {

QColor editRangeTextColor()
{
    return QColor::fromRgbF(95.0 / 255, 95.0 / 255, 95.0 / 255, 1.0);
}

QFont editRangeFont(const QObject *cell)
{
    return UIBuilderOrPlain(cell)->boldDefaultFontOfSize(16);
}

} // namespace

KREditRangeCell::KREditRangeCell(Style style, const QString &reuseIdentifier)
    : TableViewCell(style, reuseIdentifier)
{
    m_beginField = new TextField();
    m_endField = new TextField();
    setupValueTextField(m_beginField);
    setupValueTextField(m_endField);
    setupTextLabel();
}

KREditRangeCell::~KREditRangeCell()
{
    // The notification closures hold a bare this and both fields point to the cell as their
    // delegate. Cutting both ties here keeps a later text change or editing callback from reaching
    // a destroyed cell.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    m_beginField->setDelegate(nullptr);
    m_endField->setDelegate(nullptr);
}

void KREditRangeCell::setupValueTextField(TextField *field)
{
    field->setDelegate(this);
    field->setFont(editRangeFont(this));
    field->setBackgroundColor(Qt::transparent);
    field->setOpaque(false);
    field->setTextColor(editRangeTextColor());
    field->setKeyboardType(TextField::KeyboardType::NumberPad);
    // The first field's setup builds the bar and the second one gets the same object, so state set
    // on its segments shows whichever field is being edited.
    field->setInputAccessoryView(accessoryToolbar());
    field->setTextAlignment(TextAlignment::Center);
    contentView()->addSubview(field);
    // Each field gets its own observation, with the field itself as the sender, so typing in text
    // fields elsewhere does not notify this cell's delegate.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, TextFieldTextDidChangeNotification, [this](const platform::Notification &) { notifyRangeChange(); },
        field);
}

void KREditRangeCell::setupTextLabel()
{
    m_label = new Label();
    m_label->setFont(editRangeFont(this));
    m_label->setBackgroundColor(Qt::transparent);
    m_label->setTextColor(editRangeTextColor());
    contentView()->addSubview(m_label);
}

Toolbar *KREditRangeCell::accessoryToolbar()
{
    // m_toolbar is a QPointer, so it turns null if the bar is destroyed elsewhere, and the next
    // call then builds a new one instead of returning a dangling pointer.
    if (m_toolbar)
        return m_toolbar;
    const qreal width = platform::Device::current().mainScreenSize().width();
    auto *toolbar = new Toolbar(QRectF(0, 0, width, 45));
    // Black translucent.
    toolbar->setBarTintColor(QColor(0, 0, 0, 190));
    toolbar->setTranslucent(true);
    // The Done closure lives in the bar item and may outlast the cell, so it holds a guarded
    // pointer and does nothing once the cell is gone.
    QPointer<KREditRangeCell> self(this);
    toolbar->setItems({ std::make_shared<BarButtonItem>(segmentedControl()),
        std::make_shared<BarButtonItem>(BarButtonItem::SystemItem::FlexibleSpace),
        std::make_shared<BarButtonItem>(BarButtonItem::SystemItem::Done, [self](BarButtonItem *) {
            if (self)
                self->done();
        }) });
    m_toolbar = toolbar;
    return toolbar;
}

View *KREditRangeCell::segmentedControl()
{
    if (m_segmentedControl)
        return m_segmentedControl;
    const QString previous = platform::localizedString(QStringLiteral("cPrevious"));
    const QString next = platform::localizedString(QStringLiteral("cNext"));
    QPointer<KREditRangeCell> self(this);
    // The closure passes on no segment index: with two fields, either segment can only mean a move
    // to the other one, and the segment that leads nowhere is disabled when editing begins.
    const auto tap = [self](Control *) {
        if (self)
            self->segmentedControlTap();
    };
    Control *control = nullptr;
    // The two branches create unrelated control types that share only the Control base. Whatever
    // is later done to single segments has to handle both, as setSegmentEnabled() does.
    if (GBSystemVersion::version() > 69999) {
        auto *segments = new KRSegmentedControlMomentary(QVariantList { previous, next });
        const auto image
            = [](const char *name) { return platform::NamedImageCache::imageNamed(QString::fromLatin1(name)); };
        segments->setBackgroundImage(image("segmented-control-range-left"), 0, 0);
        segments->setBackgroundImage(image("segmented-control-range-left-prsd"), 0, 1);
        segments->setBackgroundImage(image("segmented-control-range-right"), 1, 0);
        segments->setBackgroundImage(image("segmented-control-range-right-prsd"), 1, 1);
        segments->setTextColor(Qt::white, 0);
        segments->setTextFont(UIBuilderOrPlain(this)->boldListFontOfSize(12));
        // As wide as it needs for a height of 30.
        const QSizeF fitted = segments->sizeThatFits(QSizeF(0, 30));
        // Rounding the width up keeps a fractional fit from clipping the titles: 120.3 becomes
        // 121.
        segments->setFrame(QRectF(0, 0, std::ceil(fitted.width()), 30));
        control = segments;
    } else {
        auto *segments = new SegmentedControl(QStringList { previous, next });
        // A momentary segment does not stay selected, so tapping the same one again still sends
        // ValueChanged.
        segments->setMomentary(true);
        segments->setTintColor(Qt::darkGray);
        segments->setFrame(QRectF(QPointF(), segments->sizeThatFits(QSizeF())));
        control = segments;
    }
    control->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    control->addTarget(tap, Control::ValueChanged);
    m_segmentedControl = control;
    return control;
}

void KREditRangeCell::setSegmentEnabled(bool enabled, int segment)
{
    // Asking through segmentedControl() builds the control if it is not there yet. The result is a
    // plain View, so the casts find out which of the two kinds was made; segment 0 is previous and
    // 1 is next.
    View *control = segmentedControl();
    if (auto *segments = dynamic_cast<KRSegmentedControlProtocol *>(control))
        segments->setEnabled(enabled, segment);
    else if (auto *system = qobject_cast<SegmentedControl *>(control))
        system->setEnabled(enabled, segment);
}

QString KREditRangeCell::labelText() const
{
    return m_label->text();
}

void KREditRangeCell::setLabelText(const QString &text)
{
    // Only a null string is skipped; an empty but non-null one still clears the label.
    if (text.isNull())
        return;
    m_label->setText(text);
    // Both field widths are worked out from the label's width, so a new text needs a new layout
    // pass.
    setNeedsLayout();
}

GBRange KREditRangeCell::range() const
{
    // With 10 pages, the texts 3 and 7 give location 3 and length 5, since both ends count.
    return KRPageRangeValues::rangeFromFields(m_beginField->text(), m_endField->text(), m_maxRange);
}

void KREditRangeCell::setRange(const GBRange &range)
{
    const auto texts = KRPageRangeValues::fieldsForRange(range, m_maxRange);
    m_beginField->setText(texts.first);
    m_endField->setText(texts.second);
}

bool KREditRangeCell::isRangeValid(const GBRange &range) const
{
    return KRPageRangeValues::isRangeValid(range, m_maxRange);
}

bool KREditRangeCell::becomeFirstResponder()
{
    return m_beginField->becomeFirstResponder();
}

void KREditRangeCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const QRectF content = contentView()->bounds();
    const QSizeF labelSize = m_label->sizeThatFits(content.size());
    // The label is centred first and the fields share what is left, with gaps of 10. In a content
    // area 320 wide, a label 40 wide starts at 140; the first field then covers 10 to 130 and the
    // second 190 to 310. A label too wide for this would make the widths negative, so they stop at
    // 0.
    const QRectF label(std::round(content.center().x() - labelSize.width() / 2),
        std::round(content.center().y() - labelSize.height() / 2), labelSize.width(), labelSize.height());
    m_label->setFrame(label);
    const qreal beginX = 10;
    m_beginField->setFrame(QRectF(beginX, label.y(), std::max<qreal>(0, label.left() - 10 - beginX), label.height()));
    const qreal endX = label.right() + 10;
    m_endField->setFrame(QRectF(endX, label.y(), std::max<qreal>(0, content.right() - 10 - endX), label.height()));
}

void KREditRangeCell::done()
{
    // An invalid range leaves the focus where it is, so the user can correct the number after
    // dismissing the alert.
    if (!isRangeValid(range())) {
        showInvalidRangeAlert();
        return;
    }
    m_beginField->resignFirstResponder();
    m_endField->resignFirstResponder();
}

void KREditRangeCell::segmentedControlTap()
{
    // When the first field is not being edited, the second counts as the one to leave, even if
    // neither has the focus; a tap then lands in the first field.
    TextField *from = m_beginField->isEditing() ? m_beginField : m_endField;
    TextField *to = from == m_beginField ? m_endField : m_beginField;
    from->resignFirstResponder();
    to->becomeFirstResponder();
}

void KREditRangeCell::showInvalidRangeAlert()
{
    auto *alert = new KRDismissableAlertView(platform::localizedString(QStringLiteral("cOops")),
        platform::localizedString(QStringLiteral("cSecondNumberBigger")), nullptr,
        platform::localizedString(QStringLiteral("cDismiss")));
    alert->show();
}

void KREditRangeCell::notifyRangeChange()
{
    if (m_delegate)
        m_delegate->editRangeCellDidChangeRange(this);
}

std::optional<bool> KREditRangeCell::textFieldShouldChangeCharacters(
    TextField *field, int location, int length, const QString &replacement)
{
    // The field still holds its old text at this point, so the helper gets that text together with
    // the replaced stretch and the new characters.
    return KRPageRangeValues::shouldChangeCharacters(field->text(), location, length, replacement, m_maxRange);
}

void KREditRangeCell::textFieldDidBeginEditing(TextField *field)
{
    // In the first field this disables previous and enables next; in the second it is the other
    // way round. Both are set each time because the bar is shared and keeps the state left by the
    // other field.
    setSegmentEnabled(field != m_beginField, 0);
    setSegmentEnabled(field != m_endField, 1);
    if (m_delegate)
        m_delegate->editRangeCellDidBeginEditing(this);
}

std::optional<bool> KREditRangeCell::textFieldShouldReturn(TextField *)
{
    // Return checks the whole range, as done() does, and not just the field it was pressed in.
    if (!isRangeValid(range())) {
        showInvalidRangeAlert();
        return false;
    }
    m_beginField->resignFirstResponder();
    m_endField->resignFirstResponder();
    return true;
}
