/*
 * Keeps what a bar item shows, the action it runs and its claim on a custom view. Setters store
 * the new value before they emit changed(), so a listener that reads the getters from the signal
 * sees the new state. The constructors for a title, an image or a system item write the fields
 * directly and emit nothing.
 */
#include "BarButtonItem.h"

#include "View.h"

namespace platform::ui {

BarButtonItem::BarButtonItem() = default;

BarButtonItem::BarButtonItem(const QString &title, Style style, Action action)
    : m_title(title)
    , m_style(style)
    , m_action(std::move(action))
{ }

BarButtonItem::BarButtonItem(const QImage &image, Style style, Action action)
    : m_image(image)
    , m_style(style)
    , m_action(std::move(action))
{ }

BarButtonItem::BarButtonItem(SystemItem item, Action action)
    : m_systemItem(item)
    , m_action(std::move(action))
{
    // Done and Save also take the Done style; the others keep Plain from the member's initialiser.
    // The two space items keep an empty title, so systemItem() is what tells them apart.
    switch (item) {
    case SystemItem::Done:
        m_title = tr("Done");
        m_style = Style::Done;
        break;
    case SystemItem::Cancel:
        m_title = tr("Cancel");
        break;
    case SystemItem::Edit:
        m_title = tr("Edit");
        break;
    case SystemItem::Save:
        m_title = tr("Save");
        m_style = Style::Done;
        break;
    case SystemItem::Add:
        m_title = QStringLiteral("+");
        break;
    case SystemItem::Action:
        m_title = tr("Share");
        break;
    case SystemItem::Refresh:
        m_title = QStringLiteral("\u21bb");
        break;
    case SystemItem::Trash:
        m_title = tr("Delete");
        break;
    case SystemItem::FlexibleSpace:
    case SystemItem::FixedSpace:
        break;
    }
}

BarButtonItem::BarButtonItem(View *customView)
{
    setCustomView(customView);
}

BarButtonItem::~BarButtonItem()
{
    // A view that sits in a superview is left to that parent. The QPointer turns null if the view
    // was destroyed elsewhere, so it is not deleted twice.
    if (m_customView && !m_customView->superview())
        delete m_customView.data();
}

void BarButtonItem::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    emit changed();
}

void BarButtonItem::setImage(const QImage &image)
{
    // Images are not compared, so setting the same one again still emits changed().
    m_image = image;
    emit changed();
}

void BarButtonItem::setStyle(Style style)
{
    if (style == m_style)
        return;
    m_style = style;
    emit changed();
}

void BarButtonItem::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    emit changed();
}

void BarButtonItem::setCustomView(View *view)
{
    if (m_customView == view)
        return;
    // The same view has returned above, so the view deleted here is not the one about to be
    // stored.
    if (m_customView && !m_customView->superview())
        delete m_customView.data();
    m_customView = view;
    emit changed();
}

void BarButtonItem::setWidth(qreal width)
{
    m_width = width;
    emit changed();
}

void BarButtonItem::setTintColor(const QColor &color)
{
    m_tintColor = color;
    emit changed();
}

void BarButtonItem::trigger()
{
    if (m_enabled && m_action)
        m_action(this);
}

} // namespace platform::ui
