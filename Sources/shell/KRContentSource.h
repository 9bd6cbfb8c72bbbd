#pragma once

#include <QtCore/QString>
#include <QtGui/QImage>

#include <memory>

namespace platform::ui {
class TableViewCell;
class View;
class ViewController;
} // namespace platform::ui

class KRContentSource;

// What a content source tells the screens that show it. Every method is optional.
class KRContentSourceDelegate
{
public:
    virtual ~KRContentSourceDelegate() = default;
    // The source's cell changed: show it again.
    virtual void contentSourceDidUpdateCell(KRContentSource *) { }
    virtual void contentSourceDidChange(KRContentSource *) { }
    virtual void contentSourceAvailabilityDidChange(KRContentSource *) { }
    virtual void contentSourceDidUpdateCustomView(KRContentSource *) { }
    // The source asks that its content screen be closed (or, with false, says it need not be).
    virtual void contentSourceShouldDismissContentViewController(KRContentSource *, bool /*dismiss*/) { }
    // Show the controller in place of the current content.
    virtual void contentSourceWantToPresentViewController(
        KRContentSource *, const std::shared_ptr<platform::ui::ViewController> &)
    { }
    virtual void contentSourceWantToPresentModalViewController(
        KRContentSource *, const std::shared_ptr<platform::ui::ViewController> &)
    { }
    virtual void contentSourceWantModalAndPopoverControllersDismissal(KRContentSource *) { }
};

// A place the user prints from (photos, web pages, mail, cloud storage, handed-over documents).
// The base answers "nothing": no cell, no screen, weight 0; concrete sources override what they
// offer. Views and cells a source hands out stay its own: it keeps them with QPointer, since the
// screens that show them may delete them with themselves.
class KRContentSource
{
public:
    KRContentSource() = default;
    virtual ~KRContentSource() = default;
    KRContentSource(const KRContentSource &) = delete;
    KRContentSource &operator=(const KRContentSource &) = delete;

    // The base keeps no observers.
    virtual void addDelegate(KRContentSourceDelegate *delegate);
    virtual void removeDelegate(KRContentSourceDelegate *delegate);

    // The analytics name (custom variable 4); null for none.
    virtual QString name() const { return {}; }
    virtual QString title() const { return {}; }
    virtual QImage icon() const { return {}; }
    virtual QImage homeScreenIcon() const { return {}; }
    virtual QImage homeScreenIconHighlighted() const { return {}; }
    virtual platform::ui::View *customView() { return nullptr; }
    // The phone home screen's row; a source without one is not listed there.
    virtual platform::ui::TableViewCell *contentCell() { return nullptr; }
    virtual std::shared_ptr<platform::ui::ViewController> contentViewController() { return nullptr; }
    virtual std::shared_ptr<platform::ui::ViewController> contentControllerForViewInPopover() { return nullptr; }
    // Presented modally rather than pushed.
    virtual bool isContentViewControllerModal() const { return false; }
    virtual bool hasHint() const { return false; }
    virtual std::shared_ptr<platform::ui::ViewController> hintViewController() { return nullptr; }
    virtual bool isAvailable() const { return true; }
    // The registry lists sources in ascending weight.
    virtual double weight() const { return 0; }

    // -1, 0 or 1 as this source's weight is below, equal to or above the other's.
    int compare(const KRContentSource &other) const;

    // The home screen shows again after the source's screen was closed.
    virtual void contentSourceDidDismiss() { }

    // Sets analytics custom variable 4 to the source's name; a source without a name changes nothing.
    static void setupGANCustomVariables(const KRContentSource *source);

    bool isHighlighted() const { return m_highlighted; }
    void setHightlighted(bool highlighted) { m_highlighted = highlighted; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected) { m_selected = selected; }

private:
    bool m_highlighted = false;
    bool m_selected = false;
};
