#pragma once

#include "platform/ui/View.h"

#include <functional>

namespace platform::ui {
class ImageView;
class Label;
class TapGestureRecognizer;
} // namespace platform::ui

// The "advanced options" header: a triangle and a title; a tap folds or unfolds the section below.
class KREmailAccountDisclosureHeaderView : public platform::ui::View
{
    Q_OBJECT

public:
    static constexpr qreal Height = 28;

    KREmailAccountDisclosureHeaderView();

    bool isDisclosed() const { return m_disclosed; }
    void setDisclosed(bool disclosed) { setDisclosed(disclosed, false); }
    // Runs the selection handler only when the state changes.
    void setDisclosed(bool disclosed, bool animated);
    qreal height() const { return Height; }
    void setSelectionHandler(std::function<void()> handler) { m_selectionHandler = std::move(handler); }

    platform::ui::ImageView *accessoryView() const { return m_accessoryView; }
    platform::ui::Label *textLabel() const { return m_textLabel; }
    platform::ui::TapGestureRecognizer *tapGestureRecognizer() const { return m_tapGestureRecognizer; }
    QString title() const;

    void tap();
    void update();
    void layoutSubviews() override;

private:
    bool m_disclosed = false;
    std::function<void()> m_selectionHandler;
    platform::ui::ImageView *m_accessoryView = nullptr;
    platform::ui::Label *m_textLabel = nullptr;
    platform::ui::TapGestureRecognizer *m_tapGestureRecognizer = nullptr;
};
