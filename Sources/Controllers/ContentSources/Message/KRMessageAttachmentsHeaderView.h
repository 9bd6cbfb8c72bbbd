#pragma once

#include "platform/ui/View.h"

namespace platform::ui {
class ImageView;
class Label;
} // namespace platform::ui

// The number of attachments and a triangle that shows whether the list is open.
class KRMessageAttachmentsInfoView : public platform::ui::View
{
    Q_OBJECT

public:
    explicit KRMessageAttachmentsInfoView(const QRectF &frame = QRectF());

    platform::ui::Label *countLabel() const { return m_countLabel; }
    platform::ui::ImageView *triangleView() const { return m_triangleView; }
    void setNumberOfAttachments(quint64 count);

    QSizeF sizeThatFits(const QSizeF &size) const override;
    void layoutSubviews() override;

private:
    platform::ui::Label *m_countLabel = nullptr;
    platform::ui::ImageView *m_triangleView = nullptr;
};

// A collapsible header for the attachments list: the info view centred, and a shadow above it
// while the list shows.
class KRMessageAttachmentsHeaderView : public platform::ui::View
{
    Q_OBJECT

public:
    explicit KRMessageAttachmentsHeaderView(const QRectF &frame = QRectF());

    KRMessageAttachmentsInfoView *infoView() const { return m_infoView; }
    platform::ui::ImageView *shadowView() const { return m_shadowView; }
    bool isInHiddenState() const { return m_hidden; }
    // Turns the triangle half a turn while hidden; the shadow shows only while not hidden.
    void inHiddenState(bool hidden);

    QSizeF sizeThatFits(const QSizeF &size) const override;
    void layoutSubviews() override;

private:
    KRMessageAttachmentsInfoView *m_infoView = nullptr;
    platform::ui::ImageView *m_shadowView = nullptr;
    bool m_hidden = true;
};
