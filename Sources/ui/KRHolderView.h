#pragma once

#include "KRView.h"

#include "platform/ui/Geometry.h"

#include <QtCore/QPointer>

// Holds one content view inside fixed insets; can take its height from the content.
class KRHolderView : public KRView
{
    Q_OBJECT

public:
    explicit KRHolderView(const QRectF &frame = QRectF());

    platform::ui::View *contentView() const { return m_contentView; }
    // A different view replaces the old one, which leaves the holder.
    void setContentView(platform::ui::View *view);
    platform::ui::EdgeInsets contentInsets() const { return m_contentInsets; }
    void setContentInsets(const platform::ui::EdgeInsets &insets);

    void layoutSubviews() override;
    // Keeps origin and width; the height becomes the fitted content's plus the insets.
    void sizeToFit();

private:
    QRectF contentFrame() const;

    QPointer<platform::ui::View> m_contentView;
    platform::ui::EdgeInsets m_contentInsets;
};
