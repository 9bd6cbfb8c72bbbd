/*
 * Gives controls the application's look and makes the builders that do so. The setup methods take
 * colours, fonts and bar items from virtual helpers, so a derived builder can change many controls
 * by overriding one helper. Builders are created through a table of factories keyed by class name,
 * where the tablet variant of a builder is looked up. Checks for the system generation and for a
 * tablet choose between branches, mainly for bars and section headers. The public setup methods
 * accept a null control and then do nothing.
 */
#include "KRUIBuilder.h"
#include "KRInterfaceConditions.h"

#include "KRBarButton.h"
#include "KRBarButtonItem.h"
#include "KRTextField.h"
#include "KRViewWithLabel.h"
#include "KRiPadColumnUIBuilder.h"
#include "KRiPadGroupedTableViewUIBuilder.h"
#include "KRiPadUIBuilder.h"
#include "foundation/GBSystemVersion.h"
#include "foundation/ImageExtension.h"
#include "platform/Device.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Toolbar.h"

#include <QtCore/QHash>

#include <cmath>

using namespace platform::ui;

namespace {

// The table is a local static so that it is built on first use: a registration that runs during
// static initialisation of another source still finds it ready.
QHash<QString, KRUIBuilder::Factory> &builderClasses()
{
    // The default builders' twins are always known, whatever the link order.
    static QHash<QString, KRUIBuilder::Factory> classes {
        { QStringLiteral("KRiPadUIBuilder"), [] { return std::make_shared<KRiPadUIBuilder>(); } },
        { QStringLiteral("KRiPadColumnUIBuilder"), [] { return std::make_shared<KRiPadColumnUIBuilder>(); } },
        { QStringLiteral("KRiPadGroupedTableViewUIBuilder"),
            [] { return std::make_shared<KRiPadGroupedTableViewUIBuilder>(); } },
    };
    return classes;
}

// Both arguments run from 0 to 1: whiteLevel(0.5) is an opaque middle grey, whiteLevel(1, 0.5) a
// half transparent white.
QColor whiteLevel(qreal level, qreal alpha = 1)
{
    return QColor::fromRgbF(float(level), float(level), float(level), float(alpha));
}

// A plain table's section title as its data source gives it; none when it gives none.
std::optional<QString> sectionTitle(TableView *tableView, int section)
{
    if (!tableView || !tableView->dataSource())
        return std::nullopt;
    return tableView->dataSource()->titleForHeaderInSection(tableView, section);
}

} // namespace

KRUIBuilder::KRUIBuilder()
{
    // Set up once, when the first builder is made: from system version 7 on, lists draw their
    // separators from edge to edge.
    static const bool tablesSetUp = [] {
        if (GBSystemVersion::version() >= 70000)
            TableView::setAppearanceSeparatorInset(EdgeInsets());
        return true;
    }();
    Q_UNUSED(tablesSetUp);
}

int KRUIBuilder::currentDeviceIdiom()
{
    return platform::Device::current().userInterfaceIdiom() == platform::Device::UserInterfaceIdiom::Pad ? 1 : 0;
}

void KRUIBuilder::registerBuilderClass(const QString &className, Factory factory)
{
    // An empty factory is refused here because calling it later, in builderOfClassNamed(), would
    // throw.
    if (className.isEmpty() || !factory)
        return;
    builderClasses().insert(className, std::move(factory));
}

std::shared_ptr<KRUIBuilder> KRUIBuilder::builderOfClassNamed(const QString &className)
{
    const auto it = builderClasses().constFind(className);
    // The factory runs at each lookup, so the entries listed above give a fresh builder every
    // time. An unknown name gives null, which twinForDeviceIdiom() takes as "no twin".
    return it == builderClasses().constEnd() ? nullptr : (*it)();
}

std::shared_ptr<KRUIBuilder> KRUIBuilder::twinForDeviceIdiom(std::shared_ptr<KRUIBuilder> builder, int idiom)
{
    // inherits() is also true for the named class itself, so a builder that is already a tablet
    // one is not looked up again.
    if (idiom != 1 || builder->inherits("KRiPadUIBuilder"))
        return builder;
    // The meta-object gives the real class of the builder, not the static type of the pointer. A
    // feature builder needs Q_OBJECT for this; without it the name of its base class would be
    // looked up.
    QString name = QString::fromLatin1(builder->metaObject()->className());
    // "KRUIBuilder" becomes "KRiPadUIBuilder", one of the built-in entries. A twin has to be
    // registered under exactly the name this replacement yields.
    name.replace(QStringLiteral("KR"), QStringLiteral("KRiPad"));
    if (auto twin = builderOfClassNamed(name))
        return twin;
    // Without a registered twin the tablet uses the ordinary builder.
    return builder;
}

// Palette.

QColor KRUIBuilder::lightBlueTextColor()
{
    return QColor(59, 148, 214);
}

QColor KRUIBuilder::blueTextColor()
{
    return QColor(129, 149, 172);
}

QColor KRUIBuilder::blurredWhiteTextColor()
{
    return grey(237);
}

QColor KRUIBuilder::separatorColor()
{
    // Goes through the virtual getter, so a builder that overrides greyTextColor() changes its
    // separators too. linkTextColor() follows blueBackgroundColor() in the same way.
    return greyTextColor();
}

QColor KRUIBuilder::labelTextDefaultColor()
{
    return QColor(Qt::black);
}

QColor KRUIBuilder::lightGreyTextColor()
{
    return grey(170);
}

QColor KRUIBuilder::greyTextColor()
{
    return grey(95);
}

QColor KRUIBuilder::lightGreyBackgroundColor()
{
    return QColor(234, 235, 237);
}

QColor KRUIBuilder::darkGreyBackgroundColor()
{
    return grey(74);
}

QColor KRUIBuilder::greyBackgroundColor()
{
    return QColor(162, 163, 164);
}

QColor KRUIBuilder::blueBackgroundColor()
{
    return QColor(0, 152, 210);
}

QColor KRUIBuilder::linkTextColor()
{
    return blueBackgroundColor();
}

// Fonts.

std::optional<QFont> KRUIBuilder::linkDefaultFont()
{
    return defaultFontOfSize(16);
}

QFont KRUIBuilder::barButtonItemFont()
{
    return boldDefaultFontOfSize(12);
}

// Images.

QImage KRUIBuilder::image(const QString &name)
{
    return platform::NamedImageCache::imageNamed(name);
}

platform::ResizableImage KRUIBuilder::stretchableImage(const QString &name)
{
    return GBExtension::stretchableImage(image(name));
}

// The order of the result is a contract: setupButtonImages() pairs the images with control states
// by index.
QList<QImage> KRUIBuilder::buttonImagesForStyle(int style)
{
    QString colour;
    switch (style) {
    case ButtonStyleGrey:
        colour = QStringLiteral("gray");
        break;
    case ButtonStyleRed:
        colour = QStringLiteral("red");
        break;
    case ButtonStyleBlue:
        colour = QStringLiteral("blue");
        break;
    default:
        // ButtonStyleNone ends here as well, and the empty list tells the caller to use no
        // background.
        return {};
    }
    QList<QImage> images;
    // ButtonStyleRed, for example, loads "Button_red_normal", "Button_red_disabled" and
    // "Button_red_pressed".
    for (const char *state : { "normal", "disabled", "pressed" })
        images.append(image(QStringLiteral("Button_%1_%2").arg(colour, QLatin1String(state))));
    return images;
}

// Buttons.

void KRUIBuilder::setupButtonImages(Button *button, int style)
{
    const QList<QImage> images = buttonImagesForStyle(style);
    // Same order as the list from buttonImagesForStyle(); changing one without the other would
    // show the wrong image for a state.
    const unsigned states[] = { Control::Normal, Control::Disabled, Control::Highlighted };
    // An empty list still sets an empty image for each of the three states, so a background from
    // an earlier style does not remain.
    for (int i = 0; i < 3; ++i)
        button->setBackgroundImage(images.isEmpty() ? platform::ResizableImage() : GBExtension::stretchableImage(images[i]),
                                   states[i]);
}

void KRUIBuilder::setupButton(Button *button)
{
    setupButton(button, ButtonStyleGrey);
}

void KRUIBuilder::setupButton(Button *button, int style)
{
    if (!button)
        return;
    setupButtonImages(button, style);
    button->setContentEdgeInsets(EdgeInsets(11, 6, 11, 6));
    button->titleLabel()->setFont(boldDefaultFontOfSize(17));
    button->setTitleColor(Qt::white, Control::Normal);
    button->setTitleColor(whiteLevel(1, 0.5), Control::Disabled);
}

void KRUIBuilder::setupButton(Button *button, int style, bool barButtonAppearance)
{
    if (!button)
        return;
    // The plain style is applied first and the bar look then replaces the size, font, title
    // colours and backgrounds. The content insets of the plain style stay.
    setupButton(button, style);
    if (!barButtonAppearance)
        return;
    // A temporary item is styled only to copy from it. It gets the button's own title because the
    // size of the item's button is taken over below; the item and its button are gone when this
    // method returns.
    const auto item = barButtonItem();
    setupBarButtonItem(item.get(), button->titleForState(Control::Normal));
    const KRBarButton *itemButton = item->button();
    button->setFrame(QRectF(button->frame().topLeft(), itemButton->frame().size()));
    button->titleLabel()->setFont(barButtonItemFont());
    for (unsigned state : { unsigned(Control::Normal), unsigned(Control::Highlighted), unsigned(Control::Disabled) })
        button->setTitleColor(itemButton->titleColorForState(state), state);
    // The normal background serves all three states, so only the title colour can tell them apart.
    const QImage background = item->backgroundImageForState(Control::Normal, BarMetricsDefault);
    for (unsigned state : { unsigned(Control::Normal), unsigned(Control::Highlighted), unsigned(Control::Disabled) })
        button->setBackgroundImage(GBExtension::stretchableImage(background), state);
}

// Bar button items.

std::shared_ptr<KRBarButtonItem> KRUIBuilder::barButtonItem()
{
    return std::shared_ptr<KRBarButtonItem>(KRBarButtonItem::barButtonItem<KRBarButtonItem>());
}

std::shared_ptr<KRBarButtonItem> KRUIBuilder::backBarButtonItem()
{
    return std::shared_ptr<KRBarButtonItem>(KRBarButtonItem::barButtonItem<KRBackBarButtonItem>());
}

std::shared_ptr<BarButtonItem> KRUIBuilder::setupNavigationBarButtonItem(std::shared_ptr<BarButtonItem> item,
                                                                         int position)
{
    return setupNavigationBarButtonItem(std::move(item), barButtonOffsetForPosition(position));
}

// The style argument is ignored here; since the method is virtual, a derived builder can make use
// of it.
std::shared_ptr<BarButtonItem> KRUIBuilder::setupNavigationBarButtonItem(std::shared_ptr<BarButtonItem> item, int,
                                                                         int position)
{
    return setupNavigationBarButtonItem(std::move(item), position);
}

std::shared_ptr<BarButtonItem> KRUIBuilder::setupNavigationBarButtonItem(std::shared_ptr<BarButtonItem> item,
                                                                         const QPointF &positionAdjustment)
{
    // Items that are already the application's own keep their look; so do items with nothing to show.
    if (!item || qobject_cast<KRBarButtonItem *>(item.get()))
        return item;
    // A title wins over an image, and either wins over a custom view: an item with both a title
    // and an image is rebuilt with the title alone.
    const bool hasTitle = !item->title().isEmpty();
    const bool hasImage = !item->image().isNull();
    std::shared_ptr<KRBarButtonItem> newItem;
    if (hasTitle || hasImage)
        newItem = barButtonItem();
    else if (item->customView())
        newItem.reset(KRBarButtonItem::barButtonItemWithCustomView<KRBarButtonItem>(item->customView()));
    if (!newItem)
        return item;
    newItem->setBarMetrics(barMetrics());
    // The style must be copied before setupBarButtonItem() runs, because that method reads it to
    // choose between the blue and the grey look.
    newItem->setStyle(item->style());
    if (hasTitle)
        setupBarButtonItem(newItem.get(), item->title());
    else if (hasImage)
        setupBarButtonItem(newItem.get(), item->image());
    newItem->setPositionAdjustment(positionAdjustment);
    // The action moves to a new object and the old item is left unchanged, so callers have to
    // install the returned item, which may also be the one they passed in.
    newItem->setAction(item->action());
    return newItem;
}

void KRUIBuilder::setupBarButtonItem(KRBarButtonItem *item, const QString &title)
{
    if (!item)
        return;
    item->setTitleFont(barButtonItemFont(), Control::Normal);
    QString colour;
    // Style::Done marks the main action and gets the blue set; every other style gets the grey
    // one.
    if (item->style() == BarButtonItem::Style::Done) {
        item->setTitleTextColor(lightBlueTextColor(), Control::Normal);
        item->setTitleTextColor(Qt::white, Control::Highlighted);
        item->setTitleTextColor(QColor::fromRgbF(0.57f, 0.78f, 0.93f), Control::Disabled);
        colour = QStringLiteral("blue");
    } else {
        item->setTitleTextColor(whiteLevel(0.3), Control::Normal);
        item->setTitleTextColor(Qt::white, Control::Highlighted);
        item->setTitleTextColor(whiteLevel(0.84), Control::Disabled);
        colour = QStringLiteral("grey");
    }
    const std::pair<unsigned, const char *> states[] = {
        { Control::Normal, "normal" }, { Control::Disabled, "disabled" }, { Control::Highlighted, "pressed" }
    };
    // A Done item in the highlighted state uses "Nav_button_blue_pressed". The same image is set
    // for both metrics, so the background does not change when a phone is turned.
    for (const auto &[state, name] : states) {
        const QImage background = image(QStringLiteral("Nav_button_%1_%2").arg(colour, QLatin1String(name)));
        item->setBackgroundImage(background, state, BarMetricsDefault);
        item->setBackgroundImage(background, state, BarMetricsLandscape);
    }
    item->setTitle(title);
}

void KRUIBuilder::setupBarButtonItem(KRBarButtonItem *item, const QImage &image)
{
    if (item)
        item->setImage(image);
}

QPointF KRUIBuilder::barButtonOffsetForPosition(int position)
{
    // The sign flips with the system generation: the left position gives (-9, 0) on a modern
    // system and (2, 0) on an older one, and the right position gives the opposite values.
    const qreal side = modernSystem() ? 9 : -2;
    switch (position) {
    case PositionLeft:
        return QPointF(-side, 0);
    case PositionRight:
        return QPointF(side, 0);
    default:
        return QPointF(0, 0);
    }
}

std::shared_ptr<BarButtonItem> KRUIBuilder::backNavigationBarButtonItemWithTarget(
    std::function<void(BarButtonItem *)> action)
{
    auto item = backBarButtonItem();
    item->setPositionAdjustment(barButtonOffsetForPosition(PositionLeft));
    // The metrics are those of the orientation at this moment; nothing here updates the item after
    // a later turn.
    item->setBarMetrics(barMetrics());
    item->setAction(std::move(action));
    setupBarButtonItem(item.get(), image(QStringLiteral("Back_arrow_new")));
    return item;
}

int KRUIBuilder::barMetrics()
{
    // Tablets use the default metrics in every orientation, so the status bar is asked only on
    // phones, where 3 and 4 are the landscape codes.
    if (isTablet())
        return BarMetricsDefault;
    const int orientation = Application::shared().statusBarOrientation();
    return orientation == 3 || orientation == 4 ? BarMetricsLandscape : BarMetricsDefault;
}

// Bars, fields and views.

void KRUIBuilder::setupToolbar(Toolbar *toolbar)
{
    if (!toolbar)
        return;
    // The same colour goes to a different property by system generation: the bar tint on modern
    // systems, the tint on older ones. setupNavigationBar() makes the same split.
    if (modernSystem())
        toolbar->setBarTintColor(Qt::white);
    else
        toolbar->setTintColor(Qt::white);
    toolbar->setTranslucent(false);
}

void KRUIBuilder::setupTextField(TextField *textField)
{
    if (!textField)
        return;
    textField->setBorderStyle(TextField::BorderStyle::None);
    textField->setTextColor(whiteLevel(0.5));
    textField->setBackgroundColor(Qt::white);
    // Only a KRTextField gets these insets; another text field keeps its own but still takes the
    // colours and the background.
    if (auto *field = qobject_cast<KRTextField *>(textField))
        field->setTextInsets(EdgeInsets(8, 0, 8, 0));
    textField->setBackground(stretchableImage(QStringLiteral("Search_field")));
}

void KRUIBuilder::setupHolderView(View *view)
{
    if (view)
        view->setBackgroundColor(grey(250));
}

void KRUIBuilder::setupProgressView(ProgressView *progressView)
{
    if (!progressView)
        return;
    progressView->setProgressImage(stretchableImage(QStringLiteral("printing-progressbar-fill")));
    progressView->setTrackImage(stretchableImage(QStringLiteral("printing-progressbar-bg")));
}

void KRUIBuilder::setupNavigationBar(NavigationBar *bar)
{
    if (!bar)
        return;
    if (modernSystem())
        bar->setBarTintColor(grey(170));
    else
        bar->setTintColor(grey(170));
    // Stretched across its whole width and below its middle row.
    const QImage normal = image(QStringLiteral("navigation-bar-normal"));
    const qreal height = normal.deviceIndependentSize().height();
    // For an image 44 points high the top cap is 22 and the bottom cap 21, which leaves one point
    // to stretch. For a height of 1 the top cap rounds up to 1 and the bottom would be -1, hence
    // the lower limit of 0. Points are used rather than pixels, so a high-density image gives the
    // same caps.
    const qreal topCap = std::round(height / 2);
    bar->setBackgroundImage(platform::ResizableImage { normal, QMarginsF(0, topCap, 0, std::max<qreal>(0, height - topCap - 1)) },
                            NavigationBar::Default);
    bar->setBackgroundImage(stretchableImage(QStringLiteral("navigation-bar-landscape")), NavigationBar::LandscapePhone);
    TitleTextAttributes attributes;
    attributes.font = boldDefaultFontOfSize(18);
    attributes.textColor = Qt::black;
    attributes.shadowColor = Qt::transparent;
    bar->setTitleTextAttributes(attributes);
    if (!modernSystem())
        bar->setTitleVerticalPositionAdjustment(2, NavigationBar::Default);
    bar->setShadowImage(QImage());
}

void KRUIBuilder::setupLabelForNavigationItem(NavigationItem *item)
{
    if (!item)
        return;
    // A title view of another kind, or none, is left alone.
    if (auto *label = qobject_cast<Label *>(item->titleView())) {
        label->setShadowColor(grey(90));
        label->setShadowOffset(QSizeF(0, 1));
    }
}

// Tables and collections.

void KRUIBuilder::setupTableView(TableView *tableView)
{
    if (!tableView)
        return;
    // The background view is removed so that the plain colour set next is what shows behind the
    // rows.
    tableView->setBackgroundView(nullptr);
    setupHolderView(tableView);
}

View *KRUIBuilder::headerForSection(int section, TableView *tableView)
{
    // Only plain tables on a modern system get the custom header; the other cases go to the base
    // builder. headerHeightForSection() repeats this condition, and the two must stay alike or
    // heights and headers would disagree.
    if (!modernSystem() || !tableView || tableView->style() != TableView::Style::Plain)
        return MPUIBuilder::headerForSection(section, tableView);
    const auto title = sectionTitle(tableView, section);
    // A null title means no header, while a title that is empty but not null still gets one.
    if (!title || title->isNull())
        return nullptr;
    // The view has no parent yet and passes to the caller. Its height starts at 0 and is settled
    // by sizeToFit() below.
    auto *header = new KRViewWithLabel(QRectF(0, 0, tableView->bounds().width(), 0));
    Label *label = header->textLabel();
    label->setText(*title);
    label->setFont(boldListFontOfSize(17));
    label->setTextColor(Qt::white);
    label->setShadowColor(whiteLevel(0.41));
    label->setShadowOffset(QSizeF(0, 1));
    header->setTextInsets(EdgeInsets(12, 0, 0, 0));
    // Comes after the text, font and insets because the fitted size depends on them, and
    // headerHeightForSection() reads the resulting height.
    header->sizeToFit();
    header->setBackgroundColor(QColor::fromRgbF(0.6863f, 0.7216f, 0.7529f, 0.85f));
    return header;
}

qreal KRUIBuilder::headerHeightForSection(int section, TableView *tableView)
{
    if (!modernSystem() || !tableView || tableView->style() != TableView::Style::Plain) {
        // A null table yields no title, so the condition below gives 0 before the table is
        // touched.
        const auto title = sectionTitle(tableView, section);
        return !title || title->isEmpty() ? 0 : tableView->sectionHeaderHeight();
    }
    // Builds a real header just to measure it, then deletes it, so the height matches the view
    // that will be shown. An override of headerForSection() must therefore return a new, unowned
    // view at each call.
    std::unique_ptr<View> header(headerForSection(section, tableView));
    return header ? header->frame().height() : 0;
}

void KRUIBuilder::setupCollectionView(CollectionView *collectionView)
{
    if (collectionView)
        collectionView->setBackgroundColor(Qt::white);
}
