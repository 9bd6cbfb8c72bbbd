#pragma once

#include "View.h"

#include <QtCore/QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace platform::ui {

class AlertView;
class Button;
class Label;
class TextField;

class AlertViewDelegate
{
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(AlertView *, int) { }
    virtual void alertViewCancel(AlertView *) { }
    virtual void willPresentAlertView(AlertView *) { }
    virtual void didPresentAlertView(AlertView *) { }
    virtual void alertViewWillDismissWithButtonIndex(AlertView *, int) { }
    virtual void alertViewDidDismissWithButtonIndex(AlertView *, int) { }
    virtual std::optional<bool> alertViewShouldEnableFirstOtherButton(AlertView *) { return std::nullopt; }
};

// A question in a box over the window, answered by one of its buttons. It is a view laid over the
// window, never a nested event loop: show() returns at once and the delegate (or onDismiss)
// hears the answer later, so tests answer it with tapButton(). The cancel button, when there is
// one, has index 0 and the other buttons follow in order. After dismissal it deletes itself.
class AlertView : public View
{
    Q_OBJECT

public:
    enum class Style { Default, SecureTextInput, PlainTextInput, LoginAndPasswordInput };

    AlertView(const QString &title, const QString &message, AlertViewDelegate *delegate = nullptr,
        const QString &cancelButtonTitle = QString(), const QStringList &otherButtonTitles = {});
    ~AlertView() override;

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QString message() const { return m_message; }
    void setMessage(const QString &message);
    AlertViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(AlertViewDelegate *delegate) { m_delegate = delegate; }
    Style alertViewStyle() const { return m_style; }
    void setAlertViewStyle(Style style);

    int addButtonWithTitle(const QString &title);
    QString buttonTitleAtIndex(int index) const;
    int numberOfButtons() const { return int(m_buttons.size()); }
    int cancelButtonIndex() const { return m_cancelIndex; }
    void setCancelButtonIndex(int index) { m_cancelIndex = index; }
    int firstOtherButtonIndex() const;
    // The text fields of the input styles (null past their number).
    TextField *textFieldAtIndex(int index) const;

    void show();
    bool isShown() const { return m_shown; }
    // Dismisses as if the button were tapped, without telling the delegate of a click.
    void dismissWithClickedButtonIndex(int index, bool animated);
    // What a tap on the button does: the click, then the dismissal.
    void tapButton(int index);
    // Runs once with the button index when the alert goes.
    std::function<void(int)> onDismiss;

    // Alerts on screen now, oldest first.
    static std::vector<AlertView *> visibleAlerts();

    void layoutSubviews() override;

private:
    void rebuild();
    void updateFirstOtherEnabled();

    QString m_title;
    QString m_message;
    AlertViewDelegate *m_delegate = nullptr;
    Style m_style = Style::Default;
    QStringList m_buttons;
    int m_cancelIndex = -1;
    bool m_shown = false;
    bool m_dismissing = false;
    View *m_box = nullptr;
    Label *m_titleLabel = nullptr;
    Label *m_messageLabel = nullptr;
    std::vector<TextField *> m_fields;
    std::vector<Button *> m_buttonViews;
};

} // namespace platform::ui
