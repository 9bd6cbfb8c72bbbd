#pragma once

#include "KRTabBar.h"

#include <QtCore/QMap>
#include <QtCore/QVariantList>
#include <QtGui/QFont>

#include "platform/ui/Geometry.h"

// What a segmented control offers its users.
class KRSegmentedControlProtocol
{
public:
    virtual ~KRSegmentedControlProtocol() = default;
    virtual void setEnabled(bool enabled, qint64 segment) = 0;
    virtual qint64 numberOfSegments() const = 0;
    virtual qint64 selectedSegmentIndex() const = 0;
    virtual void setSelectedSegmentIndex(qint64 index) = 0;
};

// A segmented control from titles and images, drawn with left, centre and right segment images that
// overlap by the separator width.
class KRSegmentedControl : public KRTabBar, public KRSegmentedControlProtocol
{
    Q_OBJECT
public:
    // Strings become title segments and images image segments; anything else is skipped.
    explicit KRSegmentedControl(const QVariantList &items);

    qint64 numberOfSegments() const override { return qint64(items().size()); }
    // -1 when nothing is selected.
    qint64 selectedSegmentIndex() const override;
    // The index must name a segment.
    void setSelectedSegmentIndex(qint64 index) override;
    void setEnabled(bool enabled, qint64 segment) override;
    using KRTabBar::setEnabled;
    void setSelectedItem(KRTabBarItem *item) override;

    // State 0 sets the normal background, any other the highlighted one; an unknown index is ignored.
    void setBackgroundImage(const QImage &image, quint64 index, unsigned state);
    void setTextColor(const QColor &color, unsigned state);
    void setTextFont(const QFont &font);
    QColor textColorForState(unsigned state);

    QRectF frameForItemAtIndex(quint64 index) const;
    QSizeF sizeThatFits(const QSizeF &size) const override;
    void layoutSubviews() override;

    qreal separatorWidth() const { return m_separatorWidth; }
    void setSeparatorWidth(qreal width);
    platform::ui::EdgeInsets contentInsets() const { return m_contentInsets; }
    void setContentInsets(const platform::ui::EdgeInsets &insets);

protected:
    KRSegmentedControl(const QVariantList &items, WithoutSetup);
    void setupWithItems(const QVariantList &items);
    void updateTextColorForItemAtIndex(quint64 index);

private:
    qreal m_separatorWidth = 1;
    QMap<unsigned, QColor> m_textColorInfo;
    platform::ui::EdgeInsets m_contentInsets;
};

// Segments light up only while touched; the touched segment is reported when the touch ends.
class KRSegmentedControlMomentary : public KRSegmentedControl
{
    Q_OBJECT
public:
    explicit KRSegmentedControlMomentary(const QVariantList &items);

    void touchesBegan(const platform::ui::Touch &touch) override;
    void touchesMoved(const platform::ui::Touch &touch) override;
    void touchesEnded(const platform::ui::Touch &touch) override;
    void touchesCancelled(const platform::ui::Touch &touch) override;
};

// A momentary minus/plus pair.
class KRSegmentedControlStepper : public KRSegmentedControlMomentary
{
    Q_OBJECT
public:
    KRSegmentedControlStepper();
    static QList<QImage> images();
    static QList<QImage> disabledImages();
    void setEnabled(bool enabled, qint64 segment) override;
    using KRSegmentedControl::setEnabled;
};
