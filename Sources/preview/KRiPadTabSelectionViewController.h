/*
 * Fixes the measures of the tablet sheet-choice bar and keeps hold of the bar and its label, which
 * the layout override places together with the Done button and the workbook above.
 */
#pragma once

#include "KRTabSelectionViewController.h"

#include <QtCore/QPointer>

namespace platform::ui {
class Button;
class ImageView;
class Label;
} // namespace platform::ui

// The sheet choice on tablets: the workbook above a bar centred at the bottom with the
// instruction and Done.
class KRiPadTabSelectionViewController : public KRTabSelectionViewController
{
    Q_OBJECT

public:
    static constexpr qreal BarWidth = 306;
    static constexpr qreal BarHeight = 92;
    static constexpr qreal SideMargin = 18;
    static constexpr qreal VerticalMargin = 12;
    // Together with the two vertical margins this must stay below BarHeight, since the label gets
    // only the height that remains.
    static constexpr qreal DoneButtonHeight = 42;
    static constexpr qreal StatusBarHeight = 20;
    static inline const QString AnalyticsScreen = QStringLiteral("/preview/spreadsheet-additional-step");

    using KRTabSelectionViewController::KRTabSelectionViewController;

    platform::ui::ImageView *toolbarView() const { return m_toolbarView; }
    platform::ui::Label *textLabel() const { return m_textLabel; }


    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void didRotateFromInterfaceOrientation(int fromOrientation) override;
    void layoutPreviewHolder() override;

private:
    // A QPointer turns null when its view is destroyed; layoutPreviewHolder() tests this one
    // before using the bar.
    QPointer<platform::ui::ImageView> m_toolbarView;
    QPointer<platform::ui::Label> m_textLabel;
};
