#pragma once

#include "View.h"

#include <QtCore/QStringList>

#include <functional>

namespace platform::ui {

class ActionSheet;
class Button;
class Label;

class ActionSheetDelegate
{
public:
    virtual ~ActionSheetDelegate() = default;
    virtual void actionSheetClickedButtonAtIndex(ActionSheet *, int) { }
    virtual void actionSheetCancel(ActionSheet *) { }
    virtual void willPresentActionSheet(ActionSheet *) { }
    virtual void didPresentActionSheet(ActionSheet *) { }
    virtual void actionSheetWillDismissWithButtonIndex(ActionSheet *, int) { }
    virtual void actionSheetDidDismissWithButtonIndex(ActionSheet *, int) { }
};

// A choice of actions: on a phone a column of buttons rising from the bottom of the window, on a
// tablet a box beside the rectangle it was shown from (there a tap outside cancels, and the
// cancel button is not drawn). Indices: the destructive button first, then the others, the
// cancel button last. Like alerts, it is an overlay and deletes itself once dismissed.
class ActionSheet : public View
{
    Q_OBJECT

public:
    ActionSheet(const QString &title, ActionSheetDelegate *delegate = nullptr,
        const QString &cancelButtonTitle = QString(), const QString &destructiveButtonTitle = QString(),
        const QStringList &otherButtonTitles = {});

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    ActionSheetDelegate *delegate() const { return m_delegate; }
    void setDelegate(ActionSheetDelegate *delegate) { m_delegate = delegate; }
    // Buttons added later go before the cancel button, which stays last.
    int addButtonWithTitle(const QString &title);
    QString buttonTitleAtIndex(int index) const;
    int numberOfButtons() const { return int(m_buttons.size()); }
    int cancelButtonIndex() const { return m_cancelIndex; }
    void setCancelButtonIndex(int index)
    {
        m_cancelIndex = index;
        rebuild();
    }
    int destructiveButtonIndex() const { return m_destructiveIndex; }
    void setDestructiveButtonIndex(int index)
    {
        m_destructiveIndex = index;
        rebuild();
    }
    int firstOtherButtonIndex() const;

    void showInView(View *view);
    void showFromRect(const QRectF &rect, View *view, bool animated);
    bool isShown() const { return m_shown; }
    void dismissWithClickedButtonIndex(int index, bool animated);
    void tapButton(int index);
    std::function<void(int)> onDismiss;

    void layoutSubviews() override;
    void touchesEnded(const Touch &touch) override;
    void touchesBegan(const Touch &) override { }
    void touchesMoved(const Touch &) override { }

private:
    void rebuild();
    void present(View *view, const std::optional<QRectF> &anchor);
    bool isPopover() const;

    QString m_title;
    ActionSheetDelegate *m_delegate = nullptr;
    QStringList m_buttons;
    int m_cancelIndex = -1;
    int m_destructiveIndex = -1;
    bool m_shown = false;
    bool m_dismissing = false;
    std::optional<QRectF> m_anchor; // in window coordinates
    View *m_box = nullptr;
    Label *m_titleLabel = nullptr;
    std::vector<Button *> m_buttonViews;
};

} // namespace platform::ui
