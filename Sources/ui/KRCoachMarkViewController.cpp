/*
 * Runs the life of a coach mark layer and keeps the record of what was shown. Showing asks the
 * data source for hints, makes a child controller for each hint of a known kind, fades the layer
 * into its host, and only then shows and places the children. On a tablet the layer also listens
 * for turns until it is dismissed. Dismissal undoes this in turn and tells the delegate last. The
 * static methods work on the user defaults alone and need no instance.
 */
#include "KRCoachMarkViewController.h"
#include "KRInterfaceConditions.h"

#include "ApplicationAdditions.h"
#include "ViewControllerUIAdditions.h"

#include "platform/Device.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Transition.h"
#include "platform/ui/Window.h"

#include <QtCore/QStringList>

#include <algorithm>

using namespace platform::ui;

// An identifier that was never stored yields an invalid variant, which reads as false.
bool KRCoachMarkViewController::coachMarkWasShown(const QString &identifier)
{
    if (identifier.isEmpty())
        return false;
    return platform::UserDefaults::standard().dictionaryForKey(CoachmarksListKey).value(identifier).toBool();
}

void KRCoachMarkViewController::setWasShown(bool shown, const QString &identifier)
{
    if (identifier.isEmpty())
        return;
    auto &defaults = platform::UserDefaults::standard();
    // The whole dictionary is read, changed and written back, so the entries of other coach marks
    // survive.
    QVariantMap list = defaults.dictionaryForKey(CoachmarksListKey);
    list.insert(identifier, shown);
    defaults.setObject(list, CoachmarksListKey);
    defaults.synchronize();
}

// Callers can tell no identifier (no value) from nothing seen yet (an empty set).
std::optional<QSet<QString>> KRCoachMarkViewController::shownHintsForCoachMark(const QString &identifier)
{
    if (identifier.isEmpty())
        return std::nullopt;
    QSet<QString> names;
    // Stored values that are not strings are skipped rather than trusted.
    const QVariant stored = platform::UserDefaults::standard().dictionaryForKey(ShownHintsKey).value(identifier);
    for (const QVariant &name : stored.toList())
        if (name.typeId() == QMetaType::QString)
            names.insert(name.toString());
    return names;
}

void KRCoachMarkViewController::setShownHints(const QSet<QString> &hints, const QString &identifier)
{
    if (identifier.isEmpty())
        return;
    QSet<QString> names = shownHintsForCoachMark(identifier).value_or(QSet<QString>());
    // Stored names a and c joined with b and c give a, b, c; passing an empty set leaves the names
    // as they were.
    names.unite(hints);
    QStringList sorted(names.begin(), names.end());
    // A set has no fixed order; sorting makes the stored list the same for the same names.
    std::sort(sorted.begin(), sorted.end());
    auto &defaults = platform::UserDefaults::standard();
    QVariantMap all = defaults.dictionaryForKey(ShownHintsKey);
    all.insert(identifier, sorted);
    defaults.setObject(all, ShownHintsKey);
    defaults.synchronize();
}

KRCoachMarkViewController::KRCoachMarkViewController() = default;

KRCoachMarkViewController::~KRCoachMarkViewController()
{
    // The notification centre knows this object by its address, so the registration must end
    // before the object does.
    stopObserving();
    removeHintViewControllers();
}

void KRCoachMarkViewController::viewDidLoad()
{
    KRViewController::viewDidLoad();
    View *layer = view();
    layer->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    layer->setBackgroundColor(QColor::fromRgbF(1, 1, 1, 0.6));
    layer->setOpaque(false);
    // The recognizer belongs to the view and the block may be called when the controller is gone,
    // hence the guarded pointer instead of this.
    QPointer<KRCoachMarkViewController> guard(this);
    layer->addGestureRecognizer(new TapGestureRecognizer([guard](GestureRecognizer *) {
        if (guard)
            guard->dismissByUser(true);
    }));
    auto *holder = new View(layer->bounds());
    holder->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    holder->setOpaque(false);
    layer->addSubview(holder);
    m_hintsHolderView = holder;
}

View *KRCoachMarkViewController::hintsHolderView()
{
    // Asking for the view loads it, and loading is what fills in the holder.
    view();
    return m_hintsHolderView;
}

bool KRCoachMarkViewController::isShown() const
{
    // The loaded check comes first so that a mere question does not load the view.
    return isViewLoaded() && const_cast<KRCoachMarkViewController *>(this)->view()->superview();
}

// Returns a separate list of plain pointers, so callers may remove children while they walk it.
// The pointers do not keep the controllers alive.
std::vector<KRCoachMarkHintViewController *> KRCoachMarkViewController::hintViewControllers() const
{
    std::vector<KRCoachMarkHintViewController *> controllers;
    for (const auto &child : childViewControllers())
        if (auto *hint = qobject_cast<KRCoachMarkHintViewController *>(child.get()))
            controllers.push_back(hint);
    return controllers;
}

void KRCoachMarkViewController::removeHintViewControllers()
{
    for (KRCoachMarkHintViewController *hint : hintViewControllers()) {
        // The appearance goes first, so that the hint no longer reaches back into this object,
        // which may be in its destructor. Removal from the parent comes last because it may
        // release the last reference to the hint.
        hint->setAppearance(nullptr);
        hint->dismiss();
        hint->removeFromParentViewController();
    }
}

// Replaces all hint controllers with new ones for the data source's present answer; without a data
// source the list becomes empty. It does not show them: showInView() and reloadHints() do that
// afterwards.
void KRCoachMarkViewController::setupHints()
{
    removeHintViewControllers();
    m_hints = m_dataSource ? m_dataSource->hintsForCoachMarkViewController(this)
                           : std::vector<std::shared_ptr<KRCoachMarkHint>>();
    for (const auto &hint : m_hints) {
        auto controller = KRCoachMarkHintViewController::coachMarkHintViewControllerWithHint(hint);
        // The hint stays in m_hints without a controller, so the two lists can differ in length
        // and must not be matched by index.
        if (!controller)
            continue;
        controller->setAppearance(this);
        addChildViewController(controller);
    }
    // On the way through showInView() the layer has no superview yet, so this is skipped and the
    // placing is left to that method.
    if (isShown())
        layoutHints();
}

void KRCoachMarkViewController::reloadHints()
{
    setupHints();
    if (!isShown())
        return;
    for (KRCoachMarkHintViewController *hint : hintViewControllers())
        hint->show();
    // Placed again now that the new views are in the holder.
    layoutHints();
}

void KRCoachMarkViewController::layoutHints()
{
    for (KRCoachMarkHintViewController *hint : hintViewControllers())
        hint->layoutHint();
}

void KRCoachMarkViewController::showInView(View *host)
{
    if (!host || isShown())
        return;
    setupHints();
    View *layer = view();
    layer->setFrame(host->bounds());
    // The block refers to the locals by reference and so has to run before this method returns.
    Transition::fade(host, FadeDuration, [&] { host->addSubview(layer); });
    // The hints come after the layer is in the host, since their anchors are worked out between
    // views on screen.
    for (KRCoachMarkHintViewController *hint : hintViewControllers())
        hint->show();
    layoutHints();
}

void KRCoachMarkViewController::show()
{
    Window *window = ApplicationAdditions::keyNormalWindow();
    if (!window || isShown())
        return;
    // A phone gets neither the transform nor the observers.
    if (!isPad()) {
        showInView(window);
        return;
    }
    view()->setTransform(QTransform());
    // The layer has no superview at this point, so only the transform is set; showInView() gives
    // it its frame.
    applyStatusBarTransform();
    showInView(window);
    // The flag keeps a layer shown repeatedly from registering twice.
    if (!m_observing) {
        m_observing = true;
        // The device's turn is what the layer follows; this platform reports a turn through the
        // status bar, so both are heard.
        QPointer<KRCoachMarkViewController> guard(this);
        auto follow = [guard](const platform::Notification &) {
            if (guard)
                guard->applyStatusBarTransform();
        };
        auto &center = platform::NotificationCenter::defaultCenter();
        center.addObserver(this, DeviceOrientationDidChangeNotification, follow);
        center.addObserver(this, StatusBarOrientationDidChangeNotification, follow);
    }
}

void KRCoachMarkViewController::applyStatusBarTransform()
{
    View *layer = view();
    // The transform goes before the frame, so that the layer is fitted to its superview with the
    // new turn in force.
    layer->setTransform(ViewControllerUIAdditions::transformForStatusBarOrientation());
    if (View *super = layer->superview())
        layer->setFrame(super->bounds());
}

void KRCoachMarkViewController::stopObserving()
{
    // One call drops both registrations, as both were made under this object.
    if (m_observing)
        platform::NotificationCenter::defaultCenter().removeObserver(this);
    m_observing = false;
}

void KRCoachMarkViewController::dismissByUser(bool byUser)
{
    if (!isShown())
        return;
    stopObserving();
    View *layer = view();
    // Taken before the fade, since the layer loses its superview inside the block.
    View *host = layer->superview();
    Transition::fade(host, FadeDuration, [layer] { layer->removeFromSuperview(); });
    // The hint controllers stay as children after this; the next setupHints() replaces them.
    for (KRCoachMarkHintViewController *hint : hintViewControllers())
        hint->dismiss();
    if (m_delegate)
        m_delegate->coachMarkViewControllerDidDismiss(this, byUser);
}

void KRCoachMarkViewController::willRotateToInterfaceOrientation(int, double)
{
    if (View *holder = hintsHolderView())
        holder->setHidden(true);
}

void KRCoachMarkViewController::didRotateFromInterfaceOrientation(int)
{
    // Placed while the holder is still hidden, so the hints are not seen jumping to their new
    // positions.
    layoutHints();
    if (View *holder = hintsHolderView())
        holder->setHidden(false);
}
