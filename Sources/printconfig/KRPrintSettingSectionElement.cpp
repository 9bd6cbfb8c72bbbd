/*
 * Keeps one process-wide table of row factories keyed by setting name, and supplies what the rows
 * share: availability, cell creation, look and the passing on of changes. A lookup without a
 * usable factory falls back to the default row, so callers get an element for whatever name they
 * ask. Changes travel from a value screen or the row itself to the delegate, a raw pointer that
 * its owner has to clear before going away.
 */
#include "KRPrintSettingSectionElement.h"

#include "KRPrintSettingDefaultSectionElement.h"
#include "KRPrintSettingRows.h"

#include "Sources/ui/KRTableViewCell.h"
#include "foundation/KRGATracker.h"
#include "platform/ui/Label.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "Spoolcraft/PrintService/core/GBPrinter.h"

#include <QtCore/QHash>

#include <mutex>

namespace {
struct PrintSettingRowRegistry
{
    std::mutex mutex;
    QHash<QString, KRPrintSettingSectionElement::Factory> factories;
};

PrintSettingRowRegistry &printSettingRowRegistry()
{
    // A function-local static is built on first use, so registrations made by static initialisers
    // in other source files find it ready whatever order they run in.
    static PrintSettingRowRegistry registry;
    return registry;
}
} // namespace

KRPrintSettingSectionElement::KRPrintSettingSectionElement(
    const QString &setting, const std::shared_ptr<GBPrintInfo> &printInfo)
    : m_settingName(setting)
    , m_printInfo(printInfo)
{ }

void KRPrintSettingSectionElement::registerPrintSettingSectionElementClass(
    const Factory &factory, const QString &setting)
{
    auto &registry = printSettingRowRegistry();
    std::lock_guard lock(registry.mutex);
    registry.factories.insert(setting, factory);
}

void KRPrintSettingSectionElement::unregisterPrintSettingSectionElementClass(const QString &setting)
{
    auto &registry = printSettingRowRegistry();
    std::lock_guard lock(registry.mutex);
    registry.factories.remove(setting);
}

KRPrintSettingSectionElement::Ptr KRPrintSettingSectionElement::printSettingSectionElementForSetting(
    const QString &setting, const std::shared_ptr<GBPrintInfo> &printInfo)
{
    // The factory is copied out under the lock and called after its release. A factory that itself
    // registers or looks up a row would otherwise deadlock on this non-recursive mutex.
    Factory factory;
    {
        auto &registry = printSettingRowRegistry();
        std::lock_guard lock(registry.mutex);
        factory = registry.factories.value(setting);
    }
    // An unknown name gives an empty function, and a factory may answer null; both end in the
    // default row.
    Ptr element = factory ? factory(setting, printInfo) : nullptr;
    if (!element)
        element = std::make_shared<KRPrintSettingDefaultSectionElement>(setting, printInfo);
    return element;
}

bool KRPrintSettingSectionElement::isPrinterAvailable() const
{
    const auto binding = m_printInfo ? m_printInfo->printer() : nullptr;
    if (!binding)
        return false;
    const auto printer = std::dynamic_pointer_cast<GBPrinter>(binding);
    return !printer || printer->isAvailable();
}

bool KRPrintSettingSectionElement::isAvailable() const
{
    const auto binding = m_printInfo ? m_printInfo->printer() : nullptr;
    return binding && binding->namesOfChangeableSettings().contains(m_settingName) && isPrinterAvailable();
}

void KRPrintSettingSectionElement::notifyDelegateDidChangeSetting(
    const QString &setting, const QVariant &from, const QVariant &to)
{
    if (m_delegate)
        m_delegate->settingsChangeNotifierDidChangeSetting(this, setting, from, to);
}

void KRPrintSettingSectionElement::trackValueScreen() const
{
    const QString screen = KRPrintSettingRows::analyticsScreenForSetting(m_settingName);
    if (!screen.isEmpty())
        KRGATracker::trackScreen(screen);
}

platform::ui::TableViewCell *KRPrintSettingSectionElement::valueRowCell(
    const QString &title, const QString &reuseIdentifier)
{
    // The base version is called by name because rows such as the paper row override cell() to
    // call this method; a virtual call would recurse without end. A cell that already exists comes
    // back unchanged, and the title and reuse identifier passed in are then ignored.
    if (auto *made = KRTableViewSectionElement::cell())
        return made;
    auto *cell = new KRTableViewCell(platform::ui::TableViewCell::Style::Value1, reuseIdentifier);
    cell->textLabel()->setText(title);
    setCell(cell);
    return cell;
}

void KRPrintSettingSectionElement::applyChoiceLook(
    platform::ui::TableViewCell *cell, bool offersChoice, bool colourValue)
{
    using platform::ui::TableViewCell;
    if (!cell)
        return;
    cell->setAccessoryType(
        offersChoice ? TableViewCell::AccessoryType::DisclosureIndicator : TableViewCell::AccessoryType::None);
    cell->setSelectionStyle(offersChoice ? TableViewCell::SelectionStyle::Blue : TableViewCell::SelectionStyle::None);
    // The UI builder's arrow view would outlive the accessory type.
    if (!offersChoice)
        cell->setAccessoryView(nullptr);
    if (colourValue && cell->detailTextLabel())
        cell->detailTextLabel()->setTextColor(offersChoice ? QColor::fromRgbF(0.22, 0.33, 0.53) : QColor(Qt::gray));
}

void KRPrintSettingSectionElement::settingsChangeNotifierDidChangeSetting(
    MPSettingsChangeNotifier *notifier, const QString &setting, const QVariant &from, const QVariant &to)
{
    // The original notifier is passed on rather than this row, so the receiver can tell which
    // object made the change.
    if (m_delegate)
        m_delegate->settingsChangeNotifierDidChangeSetting(notifier, setting, from, to);
}
