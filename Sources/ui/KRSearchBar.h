#pragma once

#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

#include <optional>

namespace platform::ui {
class Button;
}

class KRSearchBar;
class KRTextField;

// Everything is optional; a question not answered counts as YES.
class KRSearchBarDelegate
{
public:
    virtual ~KRSearchBarDelegate() = default;
    virtual std::optional<bool> searchBarShouldBeginEditing(KRSearchBar *) { return std::nullopt; }
    virtual void searchBarTextDidBeginEditing(KRSearchBar *) { }
    virtual std::optional<bool> searchBarShouldEndEditing(KRSearchBar *) { return std::nullopt; }
    virtual void searchBarTextDidEndEditing(KRSearchBar *) { }
    // The text as it will be after each edit; the empty string when the clear button is used.
    virtual void searchBarTextDidChange(KRSearchBar *, const QString &) { }
    virtual void searchBarSearchButtonClicked(KRSearchBar *) { }
    virtual void searchBarCancelButtonClicked(KRSearchBar *) { }
};

// A search field with a cancel button that slides in at its right on request.
class KRSearchBar : public platform::ui::View, private platform::ui::TextFieldDelegate
{
    Q_OBJECT

public:
    explicit KRSearchBar(const QRectF &frame = QRectF());
    ~KRSearchBar() override;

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
    bool canBecomeFirstResponder() const;

    bool showsCancelButton() const { return m_showsCancelButton; }
    bool isShowsCancelButton() const { return m_showsCancelButton; }
    // Only on a change: the field narrows or widens and the button fades with it.
    void setShowsCancelButton(bool shows, bool animated = false);

    KRTextField *searchTextField() const { return m_textField; }
    KRTextField *textField() const { return m_textField; }
    // Made on first use; only moved and faded after that.
    platform::ui::Button *cancelButton();
    // Where the field goes for the current width and cancel button.
    virtual QRectF searchTextFieldFrame() const;
    void cancel();

    void layoutSubviews() override;

protected:
    void setupSubviews();

private:
    std::optional<bool> textFieldShouldBeginEditing(platform::ui::TextField *) override;
    void textFieldDidBeginEditing(platform::ui::TextField *) override;
    std::optional<bool> textFieldShouldEndEditing(platform::ui::TextField *) override;
    void textFieldDidEndEditing(platform::ui::TextField *) override;
    std::optional<bool> textFieldShouldChangeCharacters(
        platform::ui::TextField *, int location, int length, const QString &replacement) override;
    std::optional<bool> textFieldShouldClear(platform::ui::TextField *) override;
    std::optional<bool> textFieldShouldReturn(platform::ui::TextField *) override;
    QRectF cancelButtonFrameBeside(const QRectF &field) const;

    KRTextField *m_textField = nullptr;
    platform::ui::Button *m_cancelButton = nullptr;
    KRSearchBarDelegate *m_delegate = nullptr;
    bool m_showsCancelButton = false;
};
