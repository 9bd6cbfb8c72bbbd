/*
 * A table cell with a title on the left and an editable text field on the right. The cell acts as
 * the field's delegate and also listens for its editing changes, and passes both on to its own
 * delegate with itself as the sender. Focus calls on the cell go to the field, so owners can treat
 * the cell as the input control. Each report is skipped when no delegate is set.
 */
#include "MPEditControlCell.h"

#include "MPUIManager.h"

#include "platform/ui/Label.h"

using platform::ui::TextField;

MPEditControlCell::MPEditControlCell(
    const QString &reuseIdentifier, TextField::KeyboardType keyboardType, bool secureTextEntry)
    : TableViewCell(Style::Default, reuseIdentifier)
    , m_valueTextField(new KRTextField)
{
    const auto builder = UIBuilderOrPlain(this);
    textLabel()->setBackgroundColor(Qt::transparent);
    textLabel()->setFont(builder->boldDefaultFontOfSize(16));
    m_valueTextField->setTextColor(QColor::fromRgbF(0.2f, 0.3f, 0.5f, 1));
    m_valueTextField->setFont(builder->listFontOfSize(16));
    m_valueTextField->setKeyboardType(keyboardType);
    m_valueTextField->setClearButtonMode(TextField::ViewMode::WhileEditing);
    m_valueTextField->setSecureTextEntry(secureTextEntry);
    m_valueTextField->setDelegate(this);
    contentView()->addSubview(m_valueTextField);
    // The returned handle is kept because the destructor needs it to remove this callback, which
    // captures the cell.
    m_changeTarget = m_valueTextField->addTarget(
        [this](platform::ui::Control *) {
            if (m_delegate)
                m_delegate->editControlCellDidChangeValue(this, m_valueTextField->text());
        },
        platform::ui::Control::EditingChanged);
}

MPEditControlCell::~MPEditControlCell()
{
    // The field must still be alive here. Both links back to the cell are cut before the base
    // class is torn down, so no late editing event can reach a half-destroyed cell.
    m_valueTextField->removeTarget(m_changeTarget);
    m_valueTextField->setDelegate(nullptr);
}

QString MPEditControlCell::labelText() const
{
    return textLabel()->text();
}

void MPEditControlCell::setLabelText(const QString &text)
{
    // A null string is ignored and the old text stays; an empty but non-null string clears the
    // label. setValueText treats the field the same way.
    if (!text.isNull())
        textLabel()->setText(text);
}

QString MPEditControlCell::valueText() const
{
    return m_valueTextField->text();
}

void MPEditControlCell::setValueText(const QString &text)
{
    if (!text.isNull())
        m_valueTextField->setText(text);
}

QString MPEditControlCell::valueTextFieldPlaceholder() const
{
    return m_valueTextField->placeholder();
}

void MPEditControlCell::setValueTextFieldPlaceholder(const QString &placeholder)
{
    m_valueTextField->setPlaceholder(placeholder);
}

bool MPEditControlCell::isFirstResponder() const
{
    // The focus is held by the field, so asking the cell has to mean asking the field.
    return m_valueTextField->isFirstResponder();
}

bool MPEditControlCell::becomeFirstResponder()
{
    return m_valueTextField->becomeFirstResponder();
}

bool MPEditControlCell::resignFirstResponder()
{
    return m_valueTextField->resignFirstResponder();
}

void MPEditControlCell::layoutSubviews()
{
    // The base layout must run first, since the title's position and height are taken from it and
    // only the width is changed here.
    TableViewCell::layoutSubviews();
    const QRectF content = contentView()->frame();
    QRectF title = textLabel()->frame();
    // The title ends 10 before the middle. With content 320 wide and the title at x = 10, its
    // width is 160 - 10 - 10 = 140 and its right edge is at 150.
    title.setWidth(content.width() / 2 - title.x() - 10);
    textLabel()->setFrame(title);
    const qreal x = title.right() + 10;
    // Continuing that example, the field starts at 160 and is 320 - 150 - 20 = 150 wide, which
    // leaves 10 free on the right. Its height is fixed at 20 and centred: in a cell 44 high, y is
    // 12.
    m_valueTextField->setFrame(QRectF(x, (content.height() - 20) / 2, content.width() - title.right() - 20, 20));
}

void MPEditControlCell::textFieldDidBeginEditing(TextField *)
{
    if (m_delegate)
        m_delegate->editControlCellDidBeginEditing(this);
}

void MPEditControlCell::textFieldDidEndEditing(TextField *)
{
    if (m_delegate)
        m_delegate->editControlCellDidEndEditing(this);
}

std::optional<bool> MPEditControlCell::textFieldShouldReturn(TextField *)
{
    // The delegate is told before the return takes effect, but it has no say in the answer, which
    // is true with or without a delegate.
    if (m_delegate)
        m_delegate->editControlCellWillReturn(this);
    return true;
}
