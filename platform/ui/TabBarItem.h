/*
 * Holds the title, pictures, badge and enabled flag of one tab and signals when one of them is
 * set, so that a bar can repaint without the item knowing about it.
 */
#pragma once

#include <QtCore/QObject>
#include <QtGui/QImage>

namespace platform::ui {

// What a tab bar shows for one controller.
class TabBarItem : public QObject
{
    Q_OBJECT

public:
    explicit TabBarItem(const QString &title = QString(), const QImage &image = QImage(), int tag = 0)
        : m_title(title)
        , m_image(image)
        , m_tag(tag)
    { }

    QString title() const { return m_title; }
    void setTitle(const QString &title)
    {
        m_title = title;
        // Sent even if the value is the same as before.
        emit changed();
    }
    QImage image() const { return m_image; }
    void setImage(const QImage &image)
    {
        m_image = image;
        emit changed();
    }
    QImage selectedImage() const { return m_selectedImage; }
    void setSelectedImage(const QImage &image)
    {
        m_selectedImage = image;
        emit changed();
    }
    QString badgeValue() const { return m_badgeValue; }
    void setBadgeValue(const QString &badge)
    {
        m_badgeValue = badge;
        emit changed();
    }
    // A bar ignores taps on an item that is not enabled.
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled)
    {
        m_enabled = enabled;
        emit changed();
    }
    int tag() const { return m_tag; }
    // Sends no signal, since the bar does not draw the tag.
    void setTag(int tag) { m_tag = tag; }

signals:
    // Does not say what changed; a listener has to read the item again.
    void changed();

private:
    QString m_title;
    QImage m_image;
    QImage m_selectedImage;
    QString m_badgeValue;
    bool m_enabled = true;
    int m_tag = 0;
};

} // namespace platform::ui
