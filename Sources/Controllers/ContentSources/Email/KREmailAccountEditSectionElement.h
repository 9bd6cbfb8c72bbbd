/*
 * Declares the editable rows for a mail account's address, description, host name, password and
 * port. The base class keeps the link to the cell and handles the focus. A subclass supplies label
 * and hint in setupEditControlCell(), fills the field in updateAnimated() and stores the input in
 * editControlCellDidChangeValue(). Overrides of the set-up and change methods also call the base
 * version, which sets the selection style or notifies the delegate.
 */
#pragma once

#include "KREmailAccountSectionElement.h"

#include "Sources/ui/MPEditControlCell.h"

#include <QtCore/QPointer>

// A row with a label and a text field bound to one field of the account.
class KREmailAccountEditSectionElement : public KREmailAccountSectionElement, public MPEditControlCellDelegate
{
public:
    using KREmailAccountSectionElement::KREmailAccountSectionElement;
    ~KREmailAccountEditSectionElement() override;

    platform::ui::TableViewCell *cell() override;
    // A different cell loses the element as its delegate.
    void setCell(MPEditControlCell *cell);
    // Builds the cell if there is none. The cast relies on cell() returning an MPEditControlCell,
    // so an override of cell() has to keep to that type.
    MPEditControlCell *editControlCell() { return static_cast<MPEditControlCell *>(cell()); }

    bool isFirstResponder() const override;
    bool canBecomeFirstResponder() const override;
    void resignFirstResponder() override;
    void becomeFirstResponder() override;

    void editControlCellWillReturn(MPEditControlCell *cell) override;
    void editControlCellDidBeginEditing(MPEditControlCell *cell) override;
    void editControlCellDidChangeValue(MPEditControlCell *cell, const QString &value) override;
    void editControlCellDidEndEditing(MPEditControlCell *cell) override;

protected:
    // Read when cell() builds the cell; a different answer later does not reach a cell that
    // already exists.
    virtual platform::ui::TextField::KeyboardType keyboardType() const
    {
        return platform::ui::TextField::KeyboardType::EmailAddress;
    }
    virtual bool isSecureTextEntry() const { return false; }
    // Called for a cell that cell() builds itself, not for one handed in through setCell().
    virtual void setupEditControlCell(MPEditControlCell *cell);

private:
    // Turns null when the cell is destroyed, after which cell() builds a new one.
    QPointer<MPEditControlCell> m_editCell;
};

// Stores the address as typed, so the account holds unfinished addresses while the user is typing.
class KREmailAccountAddressSectionElement : public KREmailAccountEditSectionElement
{
public:
    using KREmailAccountEditSectionElement::KREmailAccountEditSectionElement;
    // Sets the text at once, whatever the flag says.
    void updateAnimated(bool animated) override;
    void editControlCellDidChangeValue(MPEditControlCell *cell, const QString &value) override;

protected:
    void setupEditControlCell(MPEditControlCell *cell) override;
};

// The description counts in isEqualToEmailAccountSettings() but not in the comparison of
// connection settings.
class KREmailAccountDescriptionSectionElement : public KREmailAccountEditSectionElement
{
public:
    using KREmailAccountEditSectionElement::KREmailAccountEditSectionElement;
    void updateAnimated(bool animated) override;
    void editControlCellDidChangeValue(MPEditControlCell *cell, const QString &value) override;

protected:
    void setupEditControlCell(MPEditControlCell *cell) override;
};

class KREmailAccountHostnameSectionElement : public KREmailAccountEditSectionElement
{
public:
    // Hint for an account without a default domain.
    static inline const QString ExampleHostname = QStringLiteral("mail.example.com");

    using KREmailAccountEditSectionElement::KREmailAccountEditSectionElement;
    void updateAnimated(bool animated) override;
    void editControlCellDidChangeValue(MPEditControlCell *cell, const QString &value) override;

protected:
    void setupEditControlCell(MPEditControlCell *cell) override;
};

// The field masks what is typed.
class KREmailAccountPasswordSectionElement : public KREmailAccountEditSectionElement
{
public:
    using KREmailAccountEditSectionElement::KREmailAccountEditSectionElement;
    void updateAnimated(bool animated) override;
    void editControlCellDidChangeValue(MPEditControlCell *cell, const QString &value) override;

protected:
    bool isSecureTextEntry() const override { return true; }
    void setupEditControlCell(MPEditControlCell *cell) override;
};

// Text that is not a number stores 0, so the account's default port shows again.
class KREmailAccountPortSectionElement : public KREmailAccountEditSectionElement
{
public:
    using KREmailAccountEditSectionElement::KREmailAccountEditSectionElement;
    void updateAnimated(bool animated) override;
    void editControlCellDidChangeValue(MPEditControlCell *cell, const QString &value) override;

protected:
    // Only picks the keyboard; text that is not a number is dealt with when the value is parsed.
    platform::ui::TextField::KeyboardType keyboardType() const override
    {
        return platform::ui::TextField::KeyboardType::NumberPad;
    }
    void setupEditControlCell(MPEditControlCell *cell) override;
};
