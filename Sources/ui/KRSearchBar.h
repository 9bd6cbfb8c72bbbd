#pragma once

#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

namespace platform::ui {
class Button;
}

class KRSearchBar;
class KRTextField;

class KRSearchBarDelegate
{
public:
    virtual ~KRSearchBarDelegate() = default;
    // The text after each edit; the empty string when the field's clear button is used.
    virtual void searchBarTextDidChange(KRSearchBar *, const QString &) { }
    virtual void searchBarSearchButtonClicked(KRSearchBar *) { }
    virtual void searchBarCancelButtonClicked(KRSearchBar *) { }
};

// A search field with a cancel button at its right that shows on request.
class KRSearchBar : public platform::ui::View, private platform::ui::TextFieldDelegate
{
    Q_OBJECT

public:
    explicit KRSearchBar(const QRectF &frame = QRectF());

    QString placeholder() const;
    void setPlaceholder(const QString &placeholder);
    QString text() const;
    // A null text clears the field.
    void setText(const QString &text);
    KRSearchBarDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRSearchBarDelegate *delegate) { m_delegate = delegate; }

    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const;

    bool showsCancelButton() const { return m_showsCancelButton; }
    void setShowsCancelButton(bool shows, bool animated = false);

    KRTextField *textField() const { return m_textField; }
    platform::ui::Button *cancelButton() const { return m_cancelButton; }

    void layoutSubviews() override;

private:
    std::optional<bool> textFieldShouldReturn(platform::ui::TextField *) override;

    KRTextField *m_textField;
    platform::ui::Button *m_cancelButton;
    KRSearchBarDelegate *m_delegate = nullptr;
    bool m_showsCancelButton = false;
};
