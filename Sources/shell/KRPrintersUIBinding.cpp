/*
 * Keeps the factories that supply the home screen's printer row, printer button and printer
 * selection screen. One mutex guards all of them: the setters store under it, while the getters
 * copy a factory under it and call the copy after letting go, so a factory may call back into this
 * class without a deadlock. A row or button without a factory, or whose factory returns null,
 * becomes a placeholder; a missing screen stays null.
 */
#include "KRPrintersUIBinding.h"

#include "Sources/ui/MPUIManager.h"
#include "platform/Bundle.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <mutex>

namespace {

struct PrintersUISlots
{
    // Guards every field below. The cell factory and its height are written under one lock, so
    // they change together.
    std::mutex mutex;
    KRPrintersUIBinding::CellFactory cellFactory;
    qreal cellHeight = KRHomePrinterPlaceholderCell::Height;
    KRPrintersUIBinding::ScreenFactory printersScreen;
    KRPrintersUIBinding::ButtonFactory homePrinterButton;
};

PrintersUISlots &printersUISlots()
{
    // Built on first use, so a factory can be installed at start-up whatever the order in which
    // static objects are initialised.
    static PrintersUISlots installedPrintersUI;
    return installedPrintersUI;
}

} // namespace

void KRPrintersUIBinding::setHomePrinterCellFactory(CellFactory factory, qreal cellHeight)
{
    auto &all = printersUISlots();
    std::lock_guard lock(all.mutex);
    // The factory is tested before it is moved from, as its state afterwards is not defined. A
    // factory given with height 100 stores 100; a null factory given with 100 stores the
    // placeholder's 86.
    all.cellHeight = factory ? cellHeight : KRHomePrinterPlaceholderCell::Height;
    all.cellFactory = std::move(factory);
}

KRHomePrinterCellBinding *KRPrintersUIBinding::newHomePrinterCell(const GBPrinter::Ptr &printer)
{
    CellFactory factory;
    {
        auto &all = printersUISlots();
        std::lock_guard lock(all.mutex);
        factory = all.cellFactory;
    }
    if (factory)
        if (KRHomePrinterCellBinding *cell = factory(printer))
            return cell;
    // The placeholder is not given the printer here and starts out as if none were chosen;
    // updateForPrinter() has to be called to show one.
    return new KRHomePrinterPlaceholderCell;
}

qreal KRPrintersUIBinding::homePrinterCellHeight()
{
    auto &all = printersUISlots();
    std::lock_guard lock(all.mutex);
    return all.cellHeight;
}

void KRPrintersUIBinding::setPrintersViewControllerFactory(ScreenFactory factory)
{
    auto &all = printersUISlots();
    std::lock_guard lock(all.mutex);
    all.printersScreen = std::move(factory);
}

std::shared_ptr<platform::ui::ViewController> KRPrintersUIBinding::printersViewController()
{
    ScreenFactory factory;
    {
        auto &all = printersUISlots();
        std::lock_guard lock(all.mutex);
        factory = all.printersScreen;
    }
    return factory ? factory() : nullptr;
}

void KRPrintersUIBinding::setHomePrinterButtonFactory(ButtonFactory factory)
{
    auto &all = printersUISlots();
    std::lock_guard lock(all.mutex);
    all.homePrinterButton = std::move(factory);
}

KRHomePrinterButtonBinding *KRPrintersUIBinding::newHomePrinterButton()
{
    ButtonFactory factory;
    {
        auto &all = printersUISlots();
        std::lock_guard lock(all.mutex);
        factory = all.homePrinterButton;
    }
    if (factory)
        if (KRHomePrinterButtonBinding *button = factory())
            return button;
    return new KRHomePrinterPlaceholderButton;
}

KRHomePrinterPlaceholderButton::KRHomePrinterPlaceholderButton()
    : KRButton(Type::Custom)
{
    const auto builder = UIBuilderOrPlain(this);
    titleLabel()->setFont(builder->boldDefaultFontOfSize(21));
    setTitleColor(QColor(76, 76, 76));
    setTitleColor(Qt::white, Highlighted);
    setBackgroundColor(Qt::white);
    setCornerRadius(8);
    // Gives the button its no-printer title from the start, before anyone has passed it a printer.
    updateWithPrinter(nullptr);
}

void KRHomePrinterPlaceholderButton::updateWithPrinter(const GBPrinter::Ptr &printer)
{
    // The readable name comes first, then name(), then the localized text. A printer with an empty
    // readable name and the name "Laser-2" shows "Laser-2"; a null printer shows the text.
    QString name = printer ? printer->humanReadableName() : QString();
    if (printer && name.isEmpty())
        name = printer->name();
    setTitle(name.isEmpty() ? platform::localizedString(QStringLiteral("cNoPrinterFound")) : name);
    setNeedsLayout();
}

KRHomePrinterPlaceholderCell::KRHomePrinterPlaceholderCell()
    : KRScrolledTableViewCell(Style::Subtitle, QStringLiteral("KRHomePrinterCell"))
{
    textLabel()->setFont(UIBuilderOrPlain(this)->boldDefaultFontOfSize(17));
    detailTextLabel()->setFont(UIBuilderOrPlain(this)->defaultFontOfSize(14));
    updateForPrinter(nullptr, true);
}

// The selected flag is ignored. The text depends on the names but the image on the pointer alone,
// so a printer with two empty names still gets the printer icon.
void KRHomePrinterPlaceholderCell::updateForPrinter(const GBPrinter::Ptr &printer, bool)
{
    QString name = printer ? printer->humanReadableName() : QString();
    if (printer && name.isEmpty())
        name = printer->name();
    textLabel()->setText(name.isEmpty() ? platform::localizedString(QStringLiteral("cNoPrinterFound")) : name);
    detailTextLabel()->setText(platform::localizedString(QStringLiteral("cTapToSelectPrinter")));
    imageView()->setImage(platform::NamedImageCache::imageNamed(
        printer ? QStringLiteral("GenericPrinterIcon") : QStringLiteral("no-printer-image")));
    setNeedsLayout();
}
