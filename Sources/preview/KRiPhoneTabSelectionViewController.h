/*
 * Declares a sheet selection screen with a bottom bar whose height depends on its text, which is
 * why the margins are constants but the bar height is not.
 */
#pragma once

#include "KRTabSelectionViewController.h"

#include <QtCore/QPointer>

namespace platform::ui {
class Button;
class Label;
class View;
} // namespace platform::ui

// The sheet choice on phones: the workbook above a bar with the instruction and Done.
class KRiPhoneTabSelectionViewController : public KRTabSelectionViewController
{
    Q_OBJECT

public:
    // Applied on both sides, so the label and the Done button are 32 narrower than the view.
    static constexpr qreal SideMargin = 16;
    static constexpr qreal TopMargin = 15;
    // Lies between the label and the Done button, so the button moves down as the instruction
    // takes more lines.
    static constexpr qreal LabelButtonGap = 12;
    static constexpr qreal DoneButtonHeight = 45;
    static constexpr qreal BottomMargin = 16;
    static constexpr qreal SeparatorHeight = 2;

    using KRTabSelectionViewController::KRTabSelectionViewController;

    platform::ui::View *toolbarView() const { return m_toolbarView; }
    platform::ui::Label *textLabel() const { return m_textLabel; }
    platform::ui::View *separatorView() const { return m_separatorView; }

    bool canSwipeBack() const override;

    void viewDidLoad() override;
    // Places the bar and its contents as well as the holder, so run it again whenever the view's
    // size or the label's text changes.
    void layoutPreviewHolder() override;

private:
    // This pointer also serves as the sign that the bar exists: layoutPreviewHolder() uses the
    // base layout while it is null.
    QPointer<platform::ui::View> m_toolbarView;
    QPointer<platform::ui::Label> m_textLabel;
    QPointer<platform::ui::View> m_separatorView;
};
