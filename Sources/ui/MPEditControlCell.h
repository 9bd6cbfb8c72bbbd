/*
 * Declares a table row that pairs a title with an editable field. Title and value each have their
 * own text accessors, and the focus calls speak for the field, not the row. The field's own
 * callbacks come in through a privately inherited interface, so outside code cannot hand the cell
 * to a field as its delegate; clients listen through MPEditControlCellDelegate.
 */
#pragma once

#include "KRTextField.h"

#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"

class MPEditControlCell;

// Each callback has an empty body, so a listener overrides just the ones it needs.
class MPEditControlCellDelegate
{
public:
    virtual ~MPEditControlCellDelegate() = default;
    virtual void editControlCellDidBeginEditing(MPEditControlCell *) { }
    virtual void editControlCellDidChangeValue(MPEditControlCell *, const QString &) { }
    virtual void editControlCellWillReturn(MPEditControlCell *) { }
    virtual void editControlCellDidEndEditing(MPEditControlCell *) { }
};

// A title on the left and an editable value on the right.
class MPEditControlCell : public platform::ui::TableViewCell, private platform::ui::TextFieldDelegate
{
    Q_OBJECT

public:
    explicit MPEditControlCell(const QString &reuseIdentifier = QString(),
        platform::ui::TextField::KeyboardType keyboardType = platform::ui::TextField::KeyboardType::Default,
        bool secureTextEntry = false);
    ~MPEditControlCell() override;

    QString labelText() const;
    // Null is ignored.
    void setLabelText(const QString &text);
    QString text() const { return labelText(); }
    // An alias of setLabelText(): it changes the title, while the typed value goes through
    // setValueText().
    void setText(const QString &text) { setLabelText(text); }
    QString valueText() const;
    // Null is ignored.
    void setValueText(const QString &text);
    QString valueTextFieldPlaceholder() const;
    void setValueTextFieldPlaceholder(const QString &placeholder);
    KRTextField *valueTextField() const { return m_valueTextField; }

    MPEditControlCellDelegate *delegate() const { return m_delegate; }
    // Stores the bare pointer without owning it, so the delegate must stay alive while the cell
    // may report to it, or be reset to null.
    void setDelegate(MPEditControlCellDelegate *delegate) { m_delegate = delegate; }

    // The cell itself never takes the focus: these are the field's.
    bool canBecomeFirstResponder() const { return true; }
    bool isFirstResponder() const;
    bool becomeFirstResponder();
    bool resignFirstResponder();

    void layoutSubviews() override;

private:
    void textFieldDidBeginEditing(platform::ui::TextField *) override;
    void textFieldDidEndEditing(platform::ui::TextField *) override;
    std::optional<bool> textFieldShouldReturn(platform::ui::TextField *) override;

    KRTextField *m_valueTextField;
    int m_changeTarget = -1;
    MPEditControlCellDelegate *m_delegate = nullptr;
};
