/*
 * Builds the row that offers to add an account and registers a factory for it under its class
 * name. setup gives the label its text, font and colours and ends in update, which picks the text
 * colour and selection style from the editing state. setEditing runs update again after each
 * change.
 */
#include "KRAddAcountTableViewCell.h"

#include "Sources/ui/KRTableViewCellRegistry.h"
#include "Sources/ui/KRUIBuilder.h"

#include "platform/Bundle.h"
#include "platform/ui/Label.h"

#include <cmath>

namespace {

std::shared_ptr<KRUIBuilder> addAccountCellBuilder()
{
    return KRUIBuilder::initForDeviceIdiom<KRUIBuilder>(KRUIBuilder::currentDeviceIdiom());
}

// The e-mail accounts list offers the same row without linking this library.
const bool kAddAccountCellRegistered = [] {
    // Runs while the library's statics are initialised; the constant is there to make the call
    // happen.
    KRTableViewCellRegistry::registerCellClass(
        QStringLiteral("KRAddAcountTableViewCell"), [] { return KRAddAcountTableViewCell::tableViewCell(); });
    return true;
}();

} // namespace

KRAddAcountTableViewCell::KRAddAcountTableViewCell(Style style, const QString &reuseIdentifier)
    : KRTableViewCell(style, reuseIdentifier)
{
    // Virtual calls in a constructor do not reach a derived class, so a subclass with its own
    // setup has to call it itself.
    KRAddAcountTableViewCell::setup();
}

KRAddAcountTableViewCell *KRAddAcountTableViewCell::tableViewCell()
{
    return KRTableViewCell::tableViewCell<KRAddAcountTableViewCell>();
}

void KRAddAcountTableViewCell::setup()
{
    KRTableViewCell::setup();
    const auto builder = addAccountCellBuilder();
    platform::ui::Label *text = textLabel();
    text->setText(platform::localizedString(QStringLiteral("cAddAccountEllipsis")));
    text->setBackgroundColor(Qt::transparent);
    text->setTextColor(builder->greyTextColor());
    text->setFont(builder->boldListFontOfSize(16.0));
    text->setHighlightedTextColor(Qt::white);
    update();
}

void KRAddAcountTableViewCell::update()
{
    const auto builder = addAccountCellBuilder();
    if (isEditing()) {
        setSelectionStyle(SelectionStyle::None);
        textLabel()->setTextColor(builder->lightGreyTextColor());
    } else {
        setSelectionStyle(SelectionStyle::Blue);
        textLabel()->setTextColor(builder->greyTextColor());
    }
}

void KRAddAcountTableViewCell::setEditing(bool editing, bool animated)
{
    // The base goes first, because update() reads isEditing().
    KRTableViewCell::setEditing(editing, animated);
    update();
}

void KRAddAcountTableViewCell::layoutSubviews()
{
    KRTableViewCell::layoutSubviews();
    platform::ui::Label *text = textLabel();
    text->sizeToFit();
    QRectF frame = text->frame();
    // A row 44 high and a label 19 high give 12.5, rounded to 13, so the text sits on a whole
    // point.
    frame.moveTop(std::round((contentView()->bounds().height() - frame.height()) * 0.5));
    text->setFrame(frame);
}
