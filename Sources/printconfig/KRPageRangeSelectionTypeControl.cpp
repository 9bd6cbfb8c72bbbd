/*
 * Builds the labels and number fields of a typed page selection and lays them out as one row.
 * Subclasses supply the row through rowItems() and its editable part through textFields(), and
 * sizing, layout and the end of editing work from those two lists. A layout pass finishes with
 * update(), so the fields show the current selection once they are in place.
 */
#include "KRPageRangeSelectionTypeControl.h"

#include "KRPageRangeSelectionGeometry.h"

#include "Sources/ui/MPUIManager.h"
#include "foundation/ImageExtension.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/Label.h"

using namespace platform::ui;
namespace pageRangeGeometry = KRPageRangeSelectionGeometry;

void KRPageRangeSelectionTypeControl::releaseTextFields()
{
    // textFields() is pure virtual in this class, so this has to run while the leaf object still
    // exists; by the time this class's own destructor runs, the leaf's override is gone.
    for (TextField *field : textFields())
        if (field && field->delegate() == this)
            field->setDelegate(nullptr);
}

Label *KRPageRangeSelectionTypeControl::label()
{
    auto *made = new Label();
    made->setBackgroundColor(Qt::transparent);
    const auto builder = UIBuilderOrPlain(nullptr);
    made->setTextColor(builder->greyTextColor());
    made->setFont(builder->boldListFontOfSize(18));
    return made;
}

TextField *KRPageRangeSelectionTypeControl::textField()
{
    auto *field = new TextField(QRectF(0, 0, 36, 31));
    field->setContentVerticalAlignment(Control::VerticalAlignment::Center);
    const auto builder = UIBuilderOrPlain(nullptr);
    field->setFont(builder->defaultFontOfSize(15));
    field->setTextColor(builder->greyTextColor());
    field->setTextAlignment(TextAlignment::Center);
    field->setBackground(GBExtension::stretchableImage(
        platform::NamedImageCache::imageNamed(QStringLiteral("page-range-text-background"))));
    field->setBackgroundColor(Qt::transparent);
    return field;
}

std::optional<bool> KRPageRangeSelectionTypeControl::textFieldShouldChangeCharacters(
    TextField *, int, int, const QString &replacement)
{
    // Only the inserted text is examined, not the number that results, so a value outside the
    // allowed range can still be typed.
    return pageRangeGeometry::isDigitsOnly(replacement);
}

QSizeF KRPageRangeSelectionTypeControl::rowItemSize(const View *item)
{
    // Labels fit their text; fields keep their size.
    if (qobject_cast<const Label *>(item))
        return item->sizeThatFits({});
    return item->frame().size();
}

void KRPageRangeSelectionTypeControl::layoutSubviews()
{
    KRPageRangeSelectionControl::layoutSubviews();
    const QList<View *> items = rowItems();
    QList<QSizeF> sizes;
    for (const View *item : items)
        sizes << rowItemSize(item);
    // The sizes are in the order of the items, so frame i belongs to item i.
    const QList<QRectF> frames = pageRangeGeometry::rowFrames(insetRect(bounds(), contentInsets()), sizes, 12);
    for (qsizetype i = 0; i < items.size(); ++i)
        items[i]->setFrame(frames[i]);
    update();
}

QSizeF KRPageRangeSelectionTypeControl::sizeThatFits(const QSizeF &) const
{
    // Starting at 0 leaves just the insets for an empty row. With a 31-point field as the tallest
    // item and insets of 8 above and below, the height is 31 + 8 + 8 = 47.
    qreal tallest = 0;
    for (const View *item : rowItems())
        tallest = std::max(tallest, rowItemSize(item).height());
    return QSizeF(frame().width(), tallest + contentInsets().top() + contentInsets().bottom());
}

void KRPageRangeSelectionTypeControl::endEditingAnimated(bool)
{
    endEditing(true);
    for (TextField *field : textFields())
        field->resignFirstResponder();
}
