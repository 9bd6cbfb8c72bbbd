/*
 * Shows the values of one print setting as a grid of tiles that does not scroll, and writes the
 * tapped value into the print info. A tap goes through didSelectItemAtIndexPath to
 * setCurrentValue, which stores the value, validates and then tells the delegate. Subclasses
 * change what a value is by overriding the value, title and image methods; the paper size grid
 * does so for paper options. A tile's row is its position in values, so the order of that list has
 * to stay the same between calls.
 */
#include "KRSettingGridViewController.h"

#include "KRPrintSettingImages.h"
#include "KRSettingValueCell.h"

#include "Sources/ui/MPUIManager.h"
#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "platform/Device.h"

using namespace platform::ui;

void KRInternalCollectionView::touchesBegan(const Touch &touch)
{
    // Looked up before the base class handles the touch, since that may change the selection. With
    // nothing selected, or no cell for the selected item, chosen stays null.
    const std::vector<IndexPath> selected = indexPathsForSelectedItems();
    CollectionViewCell *chosen = selected.empty() ? nullptr : cellForItemAtIndexPath(selected.front());
    CollectionView::touchesBegan(touch);
    // Marks only the cell; the item is not selected in the collection again.
    if (chosen)
        chosen->setSelected(true);
}

KRSettingGridViewController::KRSettingGridViewController(
    const std::shared_ptr<GBPrintInfo> &printInfo, const QString &settingName)
    : m_settingName(settingName)
    , m_printInfo(printInfo)
{ }

KRSettingGridViewController::~KRSettingGridViewController() = default;

void KRSettingGridViewController::loadView()
{
    auto *collection = new KRInternalCollectionView(QRectF(QPointF(), platform::Device::current().mainScreenSize()));
    collection->setDataSource(this);
    collection->setDelegate(this);
    setView(collection);
}

void KRSettingGridViewController::viewDidLoad()
{
    KRCollectionViewController::viewDidLoad();
    CollectionView *collection = collectionView();
    collection->setScrollEnabled(false);
    collection->setBackgroundColor(UIBuilderOrPlain(this)->lightGreyBackgroundColor());
    // cellForItemAtIndexPath dequeues by this identifier and casts the result without a check, so
    // the factory has to make a KRSettingValueCell.
    collection->registerCellFactory(KRSettingValueCell::reuseIdentifier(), [] { return new KRSettingValueCell(); });
    collection->setItemSize(m_layout.itemSize);
    collection->setMinimumLineSpacing(m_layout.minimumLineSpacing);
    collection->setMinimumInteritemSpacing(m_layout.minimumInteritemSpacing);
    collection->setSectionInset(m_layout.sectionInset);
}

void KRSettingGridViewController::viewDidAppear(bool animated)
{
    KRCollectionViewController::viewDidAppear(animated);
    // Runs on each appearance, so a value changed while the grid was away gets its tile selected.
    selectCurrentValue();
}

QVariant KRSettingGridViewController::currentValue() const
{
    return m_printInfo ? m_printInfo->valueForKey(m_settingName) : QVariant();
}

void KRSettingGridViewController::setCurrentValue(const QVariant &value)
{
    if (!m_printInfo)
        return;
    const QVariant old = currentValue();
    m_printInfo->setValue(value, m_settingName);
    // Other settings may follow this one.
    m_printInfo->validateValueForKey(m_settingName);
    // Read again because validation may have altered the value just set. If 2 is written over 1
    // and validation goes back to 1, the delegate is told from 1 to 1.
    notifyDelegateDidChangeSetting(m_settingName, old, currentValue());
}

void KRSettingGridViewController::selectCurrentValue()
{
    if (!isViewLoaded())
        return;
    const qsizetype index = values().indexOf(currentValue());
    if (index < 0)
        return;
    CollectionView *collection = collectionView();
    // The layout is brought up to date first, so that the tile to select is in place.
    collection->layoutIfNeeded();
    // With the values 3, 4, 5 and a current value of 5, this selects row 2.
    collection->selectItemAtIndexPath({ 0, int(index) }, false);
}

QVariantList KRSettingGridViewController::values() const
{
    // A setting for which the print info has no list gives an empty grid.
    return m_printInfo ? m_printInfo->availableValuesForPrintSetting(m_settingName).value_or(QVariantList())
                       : QVariantList();
}

QString KRSettingGridViewController::titleForValue(const QVariant &value)
{
    // The datasource goes first. An empty string from it still counts as an answer; only nullopt
    // leads on to the print info.
    if (m_datasource)
        if (const auto title = m_datasource->settingGridViewControllerRequiresTitleForValue(this, value))
            return *title;
    if (!m_printInfo)
        return {};
    // The titles are nested: setting name, then the value as text, then the title. The number 3 is
    // looked up under "3", and a missing key at either level gives an empty title.
    const QVariantMap titles = m_printInfo->localizedSettingValues().value_or(QVariantMap());
    return titles.value(m_settingName).toMap().value(value.toString()).toString();
}

QImage KRSettingGridViewController::imageForValue(const QVariant &value)
{
    return m_datasource ? m_datasource->settingGridViewControllerRequiresImageForValue(this, value) : QImage();
}

void KRSettingGridViewController::update()
{
    selectCurrentValue();
}

int KRSettingGridViewController::numberOfItemsInSection(CollectionView *, int)
{
    return int(values().size());
}

CollectionViewCell *KRSettingGridViewController::cellForItemAtIndexPath(
    CollectionView *collection, const IndexPath &indexPath)
{
    auto *cell = static_cast<KRSettingValueCell *>(
        collection->dequeueReusableCell(KRSettingValueCell::reuseIdentifier(), indexPath));
    const QVariantList all = values();
    // The list is fetched anew for each cell, so a row past its present end gets an invalid value
    // instead of reading outside the list.
    const QVariant value = indexPath.row < all.size() ? all[indexPath.row] : QVariant();
    cell->setTitle(titleForValue(value));
    cell->setImage(imageForValue(value));
    return cell;
}

void KRSettingGridViewController::didSelectItemAtIndexPath(CollectionView *, const IndexPath &indexPath)
{
    const QVariantList all = values();
    if (indexPath.row >= 0 && indexPath.row < all.size())
        setCurrentValue(all[indexPath.row]);
}

void KRSettingGridViewController::notifyDelegateDidChangeSetting(
    const QString &setting, const QVariant &from, const QVariant &to)
{
    if (m_delegate)
        m_delegate->settingsChangeNotifierDidChangeSetting(this, setting, from, to);
}

// The datasource is not asked for pictures here, but titleForValue still asks it for titles.
QImage KRPrintConfigurationOrientationViewController::imageForValue(const QVariant &value)
{
    return KRPrintSettingImages::orientationImage(value);
}

// selectCurrentValue searches this list for currentValue, so equal options have to compare equal
// as QVariant values.
QVariantList KRPrintConfigurationPaperSizeViewController::values() const
{
    QVariantList options;
    if (printInfo())
        for (const GBPaperOption &option : printInfo()->availablePaperOptions())
            options << QVariant::fromValue(option);
    return options;
}

QVariant KRPrintConfigurationPaperSizeViewController::currentValue() const
{
    const auto option = printInfo() ? printInfo()->paperOption() : std::nullopt;
    return option ? QVariant::fromValue(*option) : QVariant();
}

void KRPrintConfigurationPaperSizeViewController::setCurrentValue(const QVariant &value)
{
    if (!printInfo() || !value.canConvert<GBPaperOption>())
        return;
    const QVariant old = currentValue();
    printInfo()->setPaperOption(value.value<GBPaperOption>());
    // No setting is named for this validation, as the paper option is not written under
    // settingName.
    printInfo()->validateForSelectedSetting(std::nullopt);
    // The name reported is fixed, whatever settingName the controller was made with, so a delegate
    // has to look for "paper-option".
    notifyDelegateDidChangeSetting(QStringLiteral("paper-option"), old, currentValue());
}

QString KRPrintConfigurationPaperSizeViewController::titleForValue(const QVariant &value)
{
    return value.canConvert<GBPaperOption>() ? value.value<GBPaperOption>().humanReadableName() : QString();
}

// The picture is found by the option's name, not by the readable name used as the title.
QImage KRPrintConfigurationPaperSizeViewController::imageForValue(const QVariant &value)
{
    return value.canConvert<GBPaperOption>()
        ? KRPrintSettingImages::paperOptionImage(value.value<GBPaperOption>().name())
        : QImage();
}
