#pragma once

#include "ShellFakes.h"

#include "Sources/shell/KRGadgetsHolder.h"
#include "Sources/shell/KRPrintersUIBinding.h"
#include "Sources/ui/KRViewController.h"

#include <QtCore/QStringList>

#include <memory>

// Doubles for the gadget tree: a gadget that records what it is told, a screen that records its
// appearance calls, and a delegate whose answers the test sets.
namespace gadgettest {

// A plain screen that logs its appearance calls.
class LoggingScreen : public KRViewController
{
    Q_OBJECT

public:
    explicit LoggingScreen(QString name = QStringLiteral("screen"))
        : m_name(std::move(name))
    {
        setTitle(m_name);
    }
    // The flag is written as a number, so an animated call logs "willAppear 1" and an unanimated
    // one "willAppear 0".
    void viewWillAppear(bool animated) override { log << QStringLiteral("willAppear %1").arg(animated); }
    void viewDidAppear(bool animated) override { log << QStringLiteral("didAppear %1").arg(animated); }
    void viewWillDisappear(bool animated) override { log << QStringLiteral("willDisappear %1").arg(animated); }
    void viewDidDisappear(bool animated) override { log << QStringLiteral("didDisappear %1").arg(animated); }
    void willRotateToInterfaceOrientation(int to, double) override { log << QStringLiteral("willRotate %1").arg(to); }
    void didRotateFromInterfaceOrientation(int from) override { log << QStringLiteral("didRotate %1").arg(from); }

    QString m_name;
    QStringList log;
};

// A gadget whose visibility the test sets, counting updates and dismissals it hears of.
class RecordingGadget : public KRGadgetBase
{
    Q_OBJECT

public:
    bool isVisible() const override { return visible; }
    void update() override { ++updates; }
    void setupAutoresizingMask() override { ++maskSetups; }
    // Logs the controller, then still runs the base handling, so the gadget's own bookkeeping is
    // not cut off. The list holds raw pointers for comparison only; they do not keep a controller
    // alive.
    void didDismissViewController(const ViewControllerPtr &controller) override
    {
        dismissed << controller.get();
        KRGadgetBase::didDismissViewController(controller);
    }

    bool visible = true;
    int updates = 0;
    int maskSetups = 0;
    QList<platform::ui::ViewController *> dismissed;
};

// Records just as its base does and differs only in type, so a cast can tell it from a plain
// RecordingGadget.
class OtherGadget : public RecordingGadget
{
    Q_OBJECT
};

// Answers the questions as set and logs every call it hears.
class RecordingGadgetDelegate : public KRGadgetDelegate
{
public:
    void gadgetShouldLayoutContent(KRGadget *gadget, bool force) override
    {
        calls << QStringLiteral("layout force=%1").arg(force);
        gadgets << gadget;
    }
    bool gadgetWantToPresentViewController(
        KRGadget *gadget, const std::shared_ptr<platform::ui::ViewController> &controller) override
    {
        calls << QStringLiteral("content %1").arg(controller ? QStringLiteral("screen") : QStringLiteral("nil"));
        gadgets << gadget;
        return answer;
    }
    bool gadgetWantToPresentModalViewController(
        KRGadget *gadget, const std::shared_ptr<platform::ui::ViewController> &) override
    {
        calls << QStringLiteral("modal");
        gadgets << gadget;
        return answer;
    }
    void gadgetRequiresAllModalAndPopoverControllersDismissal(KRGadget *gadget) override
    {
        calls << QStringLiteral("dismiss all");
        gadgets << gadget;
    }
    bool gadgetWantToPresentViewControllerInPopover(KRGadget *gadget,
        const std::shared_ptr<platform::ui::ViewController> &controller, platform::ui::View *fromView) override
    {
        calls << QStringLiteral("popover %1").arg(controller ? QStringLiteral("screen") : QStringLiteral("nil"));
        gadgets << gadget;
        anchors << fromView;
        return answer;
    }
    void gadgetWantToPresentPseudoModalViewController(
        KRGadget *gadget, const std::shared_ptr<platform::ui::ViewController> &) override
    {
        calls << QStringLiteral("pseudo-modal");
        gadgets << gadget;
    }

    // Returned for content, modal and popover requests alike. With the default false the delegate
    // logs a request but refuses the screen; a test that needs it taken sets true first.
    bool answer = false;
    QStringList calls;
    // Grows in step with calls: entry i here is the gadget that made call i. The anchors list
    // grows with popover requests only, so its indexes do not match.
    QList<KRGadget *> gadgets;
    QList<platform::ui::View *> anchors;
};

// Leaves the gadget's delegates when it goes, as every delegate must.
class ScopedGadgetDelegate : public RecordingGadgetDelegate
{
public:
    explicit ScopedGadgetDelegate(std::shared_ptr<KRGadget> gadget)
        : m_gadget(std::move(gadget))
    {
        m_gadget->addDelegate(this);
    }
    // The shared pointer keeps the gadget alive until this body has run, so the removal works even
    // if the test has already dropped its own reference.
    ~ScopedGadgetDelegate() override { m_gadget->removeDelegate(this); }

private:
    std::shared_ptr<KRGadget> m_gadget;
};

// A content source with a tile: availability, a popover screen and its texts set by the test.
class TileContentSource : public shelltest::TestContentSource
{
public:
    explicit TileContentSource(QString tileTitle = QStringLiteral("Photos"))
        : m_tileTitle(std::move(tileTitle))
    { }
    QString title() const override { return m_tileTitle; }
    QImage icon() const override { return iconImage(Qt::blue); }
    QImage homeScreenIcon() const override { return iconImage(Qt::green); }
    QImage homeScreenIconHighlighted() const override { return iconImage(Qt::darkGreen); }
    bool isAvailable() const override { return available; }
    bool isContentViewControllerModal() const override { return modal; }
    // Makes a new screen on each request, or returns null to say that the source has no popover.
    std::shared_ptr<platform::ui::ViewController> contentControllerForViewInPopover() override
    {
        return offersPopover ? std::make_shared<LoggingScreen>(QStringLiteral("popover")) : nullptr;
    }

    bool available = true;
    bool modal = false;
    bool offersPopover = false;

private:
    // The three icons differ only in colour, so reading a single pixel tells which of them a
    // button was given.
    static QImage iconImage(Qt::GlobalColor colour)
    {
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(colour);
        return image;
    }
    QString m_tileTitle;
};

// The printers interface's tablet button, counting what it was asked to show.
class CountingPrinterButton : public KRButton, public KRHomePrinterButtonBinding
{
    Q_OBJECT

public:
    KRButton *button() override { return this; }
    void updateWithPrinter(const GBPrinter::Ptr &printer) override
    {
        ++updates;
        shown = printer;
    }
    // Ignores the proposed size, so a test sets fitted to try texts of any width or height.
    QSizeF sizeThatFits(const QSizeF &) const override { return fitted; }

    int updates = 0;
    GBPrinter::Ptr shown;
    QSizeF fitted { 200, 90 };
};

// Installs the counting button and a printers screen for the scope of a test.
class ScopedPrintersUI
{
public:
    ScopedPrintersUI()
    {
        // The factory captures this object, so it must not stay installed beyond its lifetime; the
        // destructor clears it before the button list goes.
        KRPrintersUIBinding::setHomePrinterButtonFactory([this]() -> KRHomePrinterButtonBinding * {
            auto *button = new CountingPrinterButton;
            buttons << button;
            return button;
        });
        KRPrintersUIBinding::setPrintersViewControllerFactory(
            [] { return std::make_shared<LoggingScreen>(QStringLiteral("printers")); });
    }
    ~ScopedPrintersUI()
    {
        KRPrintersUIBinding::setHomePrinterButtonFactory(nullptr);
        KRPrintersUIBinding::setPrintersViewControllerFactory(nullptr);
    }
    // The buttons belong to whoever asked the factory for them. A QPointer turns null when its
    // button is deleted, so a test can check that too.
    QList<QPointer<CountingPrinterButton>> buttons;
};

} // namespace gadgettest
