/*
 * Gives bars, buttons and other controls their tablet look. A plain bar item goes through two
 * steps: the first overload picks a button style from the item's content, the second builds a
 * replacement item with that style's images, title or image, and action. Items that are already
 * KRBarButtonItem pass through untouched, so running the setup twice does no harm. Most control
 * setups start with the base class and then replace single properties, so the order of those calls
 * matters.
 */
#include "KRiPadUIBuilder.h"
#include "KRInterfaceConditions.h"

#include "KRBarButton.h"
#include "KRBarButtonItem.h"
#include "foundation/GBSystemVersion.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toolbar.h"

using namespace platform::ui;

QColor KRiPadUIBuilder::blurredWhiteTextColor()
{
    return grey(250);
}

QColor KRiPadUIBuilder::separatorColor()
{
    return grey(220);
}

QColor KRiPadUIBuilder::lightGreyBackgroundColor()
{
    return grey(228);
}

QFont KRiPadUIBuilder::barButtonItemFont()
{
    return boldDefaultFontOfSize(13);
}

std::shared_ptr<KRBarButtonItem> KRiPadUIBuilder::barButtonItem()
{
    return std::shared_ptr<KRBarButtonItem>(KRBarButtonItem::barButtonItem<KRiPadBarButtonItem>());
}

std::shared_ptr<KRBarButtonItem> KRiPadUIBuilder::backBarButtonItem()
{
    return std::shared_ptr<KRBarButtonItem>(KRBarButtonItem::barButtonItem<KRiPadBackBarButtonItem>());
}

std::shared_ptr<BarButtonItem> KRiPadUIBuilder::setupNavigationBarButtonItem(std::shared_ptr<BarButtonItem> item,
                                                                             int position)
{
    // Null comes back as null, and an item that was converted earlier is returned as it is.
    if (!item || qobject_cast<KRBarButtonItem *>(item.get()))
        return item;
    int style;
    // A title decides first: Done items become grey, other titled items blue. An item with only an
    // image gets no button style, and one with neither is returned unchanged.
    if (!item->title().isEmpty())
        style = item->style() == BarButtonItem::Style::Done ? ButtonStyleGrey : ButtonStyleBlue;
    else if (!item->image().isNull())
        style = ButtonStyleNone;
    else
        return item;
    // The call is virtual, so a subclass that overrides the three-argument overload also handles
    // items arriving here.
    return setupNavigationBarButtonItem(std::move(item), style, position);
}

std::shared_ptr<BarButtonItem> KRiPadUIBuilder::setupNavigationBarButtonItem(std::shared_ptr<BarButtonItem> item,
                                                                             int style, int)
{
    if (!item || qobject_cast<KRBarButtonItem *>(item.get()))
        return item;
    const bool hasTitle = !item->title().isEmpty();
    const bool hasImage = !item->image().isNull();
    if (!hasTitle && !hasImage)
        return item;
    // The original item is not modified. Style, title or image, and action are what gets copied,
    // so callers must use the returned item and set anything else on it themselves.
    auto newItem = barButtonItem();
    const QList<QImage> images = buttonImagesForStyle(style);
    const unsigned states[] = { Control::Normal, Control::Disabled, Control::Highlighted };
    // The images are matched to the states by index: 0 normal, 1 disabled, 2 highlighted. A
    // shorter list leaves the remaining states without an image, and entries after the third are
    // ignored.
    for (int i = 0; i < images.size() && i < 3; ++i)
        newItem->setBackgroundImage(images[i], states[i], BarMetricsDefault);
    // Must come before the title setup, which reads the style to choose the title colour.
    newItem->setStyle(item->style());
    // When an item has both a title and an image, only the title is carried over.
    if (hasTitle)
        setupBarButtonItem(newItem.get(), item->title());
    else
        setupBarButtonItem(newItem.get(), item->image());
    newItem->setAction(item->action());
    return newItem;
}

void KRiPadUIBuilder::setupBarButtonItem(KRBarButtonItem *item, const QString &title)
{
    if (!item)
        return;
    item->setTitleFont(barButtonItemFont(), Control::Normal);
    // On modern systems the normal title colour is left as the item has it; the highlighted and
    // disabled colours below are set on all systems.
    if (!modernSystem())
        item->setTitleTextColor(item->style() == BarButtonItem::Style::Done ? QColor(Qt::white) : blurredWhiteTextColor(),
                                Control::Normal);
    item->setTitleShadowOffset(QSizeF(0, 1), Control::Normal);
    item->setTitle(title);
    item->setTitleTextColor(Qt::white, Control::Highlighted);
    item->setTitleTextColor(Qt::white, Control::Disabled);
    item->setTitleShadowColor(Qt::transparent, Control::Normal);
    item->setTitleShadowColor(Qt::transparent, Control::Disabled);
}

std::shared_ptr<BarButtonItem> KRiPadUIBuilder::backNavigationBarButtonItemWithTarget(
    std::function<void(BarButtonItem *)> action)
{
    // The result is a KRBarButtonItem, so setupNavigationBarButtonItem will hand it back unchanged
    // if it is passed there.
    auto item = backBarButtonItem();
    item->button()->setContentMode(ContentMode::Center);
    item->setBarMetrics(barMetrics());
    item->setAction(std::move(action));
    setupBarButtonItem(item.get(), image(QStringLiteral("Back_arrow_new")));
    return item;
}

void KRiPadUIBuilder::setupButton(Button *button, int style)
{
    if (!button)
        return;
    // The base styling comes first; the insets, 8 on the left and right, and the title font then
    // replace what it set.
    KRUIBuilder::setupButton(button, style);
    button->setContentEdgeInsets(EdgeInsets(8, 0, 8, 0));
    button->titleLabel()->setFont(boldDefaultFontOfSize(18));
}

void KRiPadUIBuilder::setupButton(Button *button, int style, bool barButtonAppearance)
{
    if (!button)
        return;
    setupButton(button, style);
    if (!barButtonAppearance)
        return;
    // A temporary item that only serves as a model: it is styled with the button's normal title,
    // its size and font are copied, and it is dropped when the method returns.
    const auto item = barButtonItem();
    setupBarButtonItem(item.get(), button->titleForState(Control::Normal));
    // Only the size changes; the button's top left corner stays where it was.
    button->setFrame(QRectF(button->frame().topLeft(), item->button()->frame().size()));
    // Replaces the 18-point font set by the overload above, so this has to come last.
    button->titleLabel()->setFont(item->button()->titleLabel()->font());
}

void KRiPadUIBuilder::setupToolbar(Toolbar *toolbar)
{
    if (!toolbar)
        return;
    toolbar->setBarTintColor(blurredWhiteTextColor());
    // Without translucency the tint is drawn solid and content scrolling underneath does not show
    // through.
    toolbar->setTranslucent(false);
}

void KRiPadUIBuilder::setupTextField(TextField *textField)
{
    if (!textField)
        return;
    KRUIBuilder::setupTextField(textField);
    // Set after the base setup so that this background is the one that stays.
    textField->setBackground(stretchableImage(QStringLiteral("browser-toolbar-search-bg-normal")));
}

void KRiPadUIBuilder::setupHolderView(View *view)
{
    if (view)
        view->setBackgroundColor(Qt::white);
}

void KRiPadUIBuilder::setupProgressView(ProgressView *progressView)
{
    if (!progressView)
        return;
    // Fixed 5-point ends, the rest stretched.
    const QMarginsF caps(5, 0, 5, 0);
    progressView->setProgressImage(platform::ResizableImage { image(QStringLiteral("printing-progressbar-fill")), caps });
    progressView->setTrackImage(platform::ResizableImage { image(QStringLiteral("printing-progressbar-bg")), caps });
}

void KRiPadUIBuilder::setupNavigationBar(NavigationBar *bar)
{
    if (!bar)
        return;
    KRUIBuilder::setupNavigationBar(bar);
    bar->setBackgroundImage(stretchableImage(QStringLiteral("Nav_toolbar")), NavigationBar::Default);
    // Keeps anything the bar draws, such as its background image, from reaching past its bounds.
    if (modernSystem())
        bar->setClipsToBounds(true);
}

void KRiPadUIBuilder::setupCollectionView(CollectionView *collectionView)
{
    if (collectionView)
        collectionView->setBackgroundColor(grey(250));
}

void KRiPadUIBuilder::setupNavigationItem(NavigationItem *item, const QString &title)
{
    if (!item)
        return;
    auto *label = qobject_cast<Label *>(item->titleView());
    // A title view of another kind is the screen's own.
    if (item->titleView() && !label)
        return;
    // Font, colour and alignment are set only on a new label. A later call finds that label as the
    // title view and changes just its text and size, so adjustments made in between survive.
    if (!label) {
        label = new Label();
        label->setTextAlignment(TextAlignment::Center);
        label->setFont(boldDefaultFontOfSize(20));
        label->setTextColor(Qt::black);
        label->setBackgroundColor(Qt::transparent);
        label->setOpaque(false);
        item->setTitleView(label);
    }
    // Only a null string falls back to the item's title; an empty but non-null string is shown as
    // given and blanks the title.
    label->setText(title.isNull() ? item->title() : title);
    // The label must be measured again after each change of text, or a longer title would be cut
    // to the old width.
    label->sizeToFit();
}
