/*
 * Styles a mailbox row and fills it from a box. setup sets the fonts and fixed colours;
 * updateWithEmailBox sets what depends on the box and can run again and again on one cell. Both
 * branch on tablet or phone, so a change of look often has to be made in both.
 */
#include "KREmailBoxTableViewCell.h"

#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

KREmailBoxTableViewCell::KREmailBoxTableViewCell(Style style, const QString &reuseIdentifier)
    : KRTableViewCell(style, reuseIdentifier)
{
    // Virtual calls in a constructor do not reach a subclass, so the qualified name says which
    // setup runs here.
    KREmailBoxTableViewCell::setup();
}

KREmailBoxTableViewCell *KREmailBoxTableViewCell::tableViewCell()
{
    return new KREmailBoxTableViewCell(Style::Value1, reuseIdentifierForClass<KREmailBoxTableViewCell>());
}

void KREmailBoxTableViewCell::setup()
{
    KRTableViewCell::setup();
    textLabel()->setBackgroundColor(Qt::transparent);
    const auto builder = UIBuilderOrPlain(this);
    if (MPUIBuilder::isTablet()) {
        // The highlight colour is asked of KRUIBuilder; a builder of another kind gives plain
        // white.
        auto *styled = qobject_cast<KRUIBuilder *>(builder.get());
        const QColor highlighted = styled ? styled->blurredWhiteTextColor() : QColor(Qt::white);
        textLabel()->setFont(builder->boldListFontOfSize(17));
        textLabel()->setHighlightedTextColor(highlighted);
        if (Label *detail = detailTextLabel()) {
            detail->setBackgroundColor(Qt::transparent);
            detail->setTextColor(builder->lightBlueTextColor());
            detail->setHighlightedTextColor(highlighted);
            detail->setFont(builder->listFontOfSize(17));
        }
    } else {
        textLabel()->setFont(builder->defaultFontOfSize(18));
        textLabel()->setTextColor(Qt::white);
        textLabel()->setHighlightedTextColor(Qt::white);
    }
}

void KREmailBoxTableViewCell::updateWithEmailBox(const KREmailBox &box)
{
    const bool tablet = MPUIBuilder::isTablet();
    const auto builder = UIBuilderOrPlain(this);
    textLabel()->setText(box.humanReadableName());
    setIndentationLevel(box.level());
    // Starts empty and is written to the label in every case, so a reused cell cannot keep the
    // previous box's count.
    QString detail;
    if (box.isCanBeSelected()) {
        setSelectionStyle(SelectionStyle::Blue);
        if (tablet) {
            setAccessoryType(AccessoryType::DisclosureIndicator);
            textLabel()->setTextColor(builder->greyTextColor());
            // NotFound means that no count is known and leaves the detail blank, while a known
            // count of 0 is shown as "0".
            if (box.numberOfMessages() != KREmailBox::NotFound)
                detail = QString::number(box.numberOfMessages());
        } else {
            setAccessoryType(AccessoryType::None);
            textLabel()->setTextColor(Qt::white);
        }
    } else {
        // The server lists it only as a parent: it cannot be opened.
        setSelectionStyle(SelectionStyle::None);
        setAccessoryType(AccessoryType::None);
        textLabel()->setTextColor(tablet ? builder->lightGreyTextColor() : QColor(Qt::lightGray));
    }
    if (Label *label = detailTextLabel())
        label->setText(detail);
}
