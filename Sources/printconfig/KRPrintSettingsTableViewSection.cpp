/*
 * Turns lists of setting names into live rows, with optional ones that a disclosure row opens and
 * closes. updateAnimated() builds the rows afresh, while setDisclosed() adds or removes just the
 * optional ones and reports their indexes. The order is main rows, then optional rows, then the
 * disclosure row, and the index arithmetic depends on it. Rows report changes to this section,
 * which hands them to its own delegate.
 */
#include "KRPrintSettingsTableViewSection.h"

#include "KRPrintSettingRows.h"

#include "Sources/ui/KRDisclosureTableViewSectionElement.h"
#include "Spoolcraft/PrintService/core/GBPrintInfo.h"

KRPrintSettingsTableViewSection::KRPrintSettingsTableViewSection(const QStringList &settingsNames,
    const QStringList &optionalSettingsNames, const std::shared_ptr<GBPrintInfo> &printInfo)
    : m_settingsNames(settingsNames)
    , m_optionalSettingsNames(optionalSettingsNames)
    , m_printInfo(printInfo)
{ }

KRPrintSettingsTableViewSection::~KRPrintSettingsTableViewSection()
{
    // Rows are shared and may outlive the section, so their raw pointer back to it is cleared.
    for (const auto &element : m_settingElements)
        element->setDelegate(nullptr);
}

std::shared_ptr<KRPrintSettingsTableViewSection> KRPrintSettingsTableViewSection::printSettingsTableViewSection(
    const std::shared_ptr<GBPrintInfo> &printInfo, quint64 options)
{
    const QString category = printInfo ? printInfo->originatedPresetCategory() : QString();
    return std::make_shared<KRPrintSettingsTableViewSection>(KRPrintSettingRows::mainSettingsNames(category, options),
        KRPrintSettingRows::optionalSettingsNames(category, options), printInfo);
}

std::shared_ptr<KRPrintSettingsTableViewSection> KRPrintSettingsTableViewSection::MSVPrintSettingsTableViewSection(
    const std::shared_ptr<GBPrintInfo> &printInfo, quint64 options)
{
    const QString category = printInfo ? printInfo->originatedPresetCategory() : QString();
    const QStringList names = KRPrintSettingRows::printLocationSettingsNames(category, options);
    // Null tells the caller that there is no section to show.
    if (names.isEmpty())
        return nullptr;
    return std::make_shared<KRPrintSettingsTableViewSection>(names, QStringList(), printInfo);
}

QList<std::shared_ptr<KRTableViewSectionElement>> KRPrintSettingsTableViewSection::elements() const
{
    QList<std::shared_ptr<KRTableViewSectionElement>> list;
    for (const auto &element : m_settingElements)
        list << element;
    if (m_disclosureElement)
        list << m_disclosureElement;
    return list;
}

QList<KRPrintSettingSectionElement::Ptr> KRPrintSettingsTableViewSection::newSettingElementsWithSettingNames(
    const QStringList &names)
{
    QList<KRPrintSettingSectionElement::Ptr> made;
    for (const QString &name : names) {
        auto element = KRPrintSettingSectionElement::printSettingSectionElementForSetting(name, m_printInfo);
        // An unavailable row is dropped before it gets a delegate, so the result can be shorter
        // than the list of names.
        if (!element->isAvailable())
            continue;
        element->setDelegate(this);
        made << element;
    }
    return made;
}

bool KRPrintSettingsTableViewSection::canBeDisclosed() const
{
    // The elements made here only answer the availability question and are discarded at once; the
    // search stops at the first available one.
    for (const QString &name : m_optionalSettingsNames) {
        if (KRPrintSettingSectionElement::printSettingSectionElementForSetting(name, m_printInfo)->isAvailable())
            return true;
    }
    return false;
}

void KRPrintSettingsTableViewSection::updateAnimated(bool animated)
{
    // Old rows are detached before they are released, because another holder could keep one alive
    // and have it report to this section.
    for (const auto &element : m_settingElements)
        element->setDelegate(nullptr);
    m_settingElements.clear();
    m_disclosureElement.reset();

    m_settingElements = newSettingElementsWithSettingNames(m_settingsNames);
    if (canBeDisclosed()) {
        // The disclosed state survives the rebuild, so an opened section stays open.
        if (m_disclosed)
            m_settingElements << newSettingElementsWithSettingNames(m_optionalSettingsNames);
        m_disclosureElement = std::make_shared<KRDisclosureTableViewSectionElement>();
        m_disclosureElement->setDisclosed(m_disclosed);
    }
    KRElementsTableViewSection::updateAnimated(animated);
}

KRIndexSet KRPrintSettingsTableViewSection::indexesWithRange(quint64 location, quint64 length)
{
    KRIndexSet indexes;
    for (quint64 i = 0; i < length; ++i)
        indexes.insert(location + i);
    return indexes;
}

void KRPrintSettingsTableViewSection::setDisclosed(bool disclosed, bool animated)
{
    if (disclosed == m_disclosed)
        return;
    // Stored before the rows are looked at, so without a disclosure row the state still applies at
    // the next updateAnimated().
    m_disclosed = disclosed;
    // When closing, these new elements serve only to count the rows to take away.
    const auto optional = newSettingElementsWithSettingNames(m_optionalSettingsNames);
    const quint64 count = quint64(optional.size());
    // Without a disclosure row the section has no optional rows to show or hide.
    if (m_disclosureElement && count > 0) {
        // With 3 main and 4 optional rows, the closed section has its disclosure row at 3 and
        // inserts 3 to 6. Once open, that row is at 7, and closing removes 7 - 4 = 3 up to 6
        // again.
        const quint64 disclosureRow = numberOfRows() - 1;
        if (disclosed) {
            for (const auto &element : optional)
                m_settingElements << element;
            // The list is changed first, so a receiver that asks for the row count during the
            // notification gets the new one.
            notifyDelegateDidInsertRowsAtIndexes(indexesWithRange(disclosureRow, count));
        } else if (disclosureRow >= count) {
            // The optional rows were appended last, so taking from the end removes them and leaves
            // the main rows.
            for (quint64 i = 0; i < count; ++i)
                m_settingElements.takeLast()->setDelegate(nullptr);
            notifyDelegateDidRemoveRowsAtIndexes(indexesWithRange(disclosureRow - count, count));
        }
    }
    if (m_disclosureElement)
        m_disclosureElement->setDisclosed(disclosed, animated);
}

std::shared_ptr<platform::ui::ViewController> KRPrintSettingsTableViewSection::contentViewControllerForRowAtIndex(
    quint64 row)
{
    const auto element = elementAt(row);
    if (!element)
        return nullptr;
    // The disclosure row toggles the optional rows in place; null means there is no screen to
    // open.
    if (element->name() == KRDisclosureTableViewSectionElement::elementName()) {
        setDisclosed(!m_disclosed, true);
        return nullptr;
    }
    return element->contentSourceViewController();
}

void KRPrintSettingsTableViewSection::settingsChangeNotifierDidChangeSetting(
    MPSettingsChangeNotifier *notifier, const QString &setting, const QVariant &from, const QVariant &to)
{
    bool ours = false;
    // A change is passed on only if its setting has a row here now, so one for an optional setting
    // is dropped while the section is closed.
    for (const auto &element : m_settingElements)
        ours = ours || element->name() == setting;
    if (!ours)
        return;
    // The section's delegate need not implement the settings interface; the cast then gives null,
    // as it does for no delegate, and the change goes no further.
    if (auto *target = dynamic_cast<MPSettingsChangeNotifierDelegate *>(delegate()))
        target->settingsChangeNotifierDidChangeSetting(notifier, setting, from, to);
}
