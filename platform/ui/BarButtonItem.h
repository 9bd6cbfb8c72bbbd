#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <functional>

namespace platform::ui {

class View;

// A button on a navigation bar, toolbar or tab bar: a title, an image or a custom view, and an
// action. changed() tells the bar showing it to rebuild.
class BarButtonItem : public QObject
{
    Q_OBJECT

public:
    enum class Style { Plain, Bordered, Done };
    enum class SystemItem { Done, Cancel, Edit, Save, Add, FlexibleSpace, FixedSpace, Action, Refresh, Trash };
    using Action = std::function<void(BarButtonItem *)>;

    BarButtonItem();
    BarButtonItem(const QString &title, Style style, Action action = {});
    BarButtonItem(const QImage &image, Style style, Action action = {});
    BarButtonItem(SystemItem item, Action action = {});
    // The item shows the view and owns it while the view has no superview.
    explicit BarButtonItem(View *customView);
    ~BarButtonItem() override;

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    Style style() const { return m_style; }
    void setStyle(Style style);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    View *customView() const { return m_customView; }
    void setCustomView(View *view);
    qreal width() const { return m_width; }
    void setWidth(qreal width);
    QColor tintColor() const { return m_tintColor; }
    void setTintColor(const QColor &color);
    std::optional<SystemItem> systemItem() const { return m_systemItem; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    Action action() const { return m_action; }
    void setAction(Action action) { m_action = std::move(action); }
    // Runs the action (what a tap on the item does).
    void trigger();
    // The view a bar shows for the item now (its custom view, or the bar's button), if any.
    View *shownView() const { return m_customView ? m_customView.data() : m_shownView.data(); }
    void setShownView(View *view) { m_shownView = view; }

signals:
    void changed();

private:
    QString m_title;
    QImage m_image;
    Style m_style = Style::Plain;
    bool m_enabled = true;
    QPointer<View> m_customView;
    QPointer<View> m_shownView;
    qreal m_width = 0;
    QColor m_tintColor;
    std::optional<SystemItem> m_systemItem;
    int m_tag = 0;
    Action m_action;
};

} // namespace platform::ui
