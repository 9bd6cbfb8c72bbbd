#pragma once

#include "Control.h"
#include "platform/ResizableImage.h"

#include <QtCore/QPointer>
#include <QtGui/QFont>

#include <optional>

class QLineEdit;

namespace platform::ui {

class TextField;

// Posted to the default notification centre, with the field as object, after each change of the
// text the user makes (typing, deleting, pasting, the clear button); not for setText().
inline const QString TextFieldTextDidChangeNotification = QStringLiteral("UITextFieldTextDidChangeNotification");

class TextFieldDelegate
{
public:
    virtual ~TextFieldDelegate() = default;
    virtual std::optional<bool> textFieldShouldBeginEditing(TextField *) { return std::nullopt; }
    virtual void textFieldDidBeginEditing(TextField *) { }
    virtual std::optional<bool> textFieldShouldEndEditing(TextField *) { return std::nullopt; }
    virtual void textFieldDidEndEditing(TextField *) { }
    // The characters in the range (start, length) of the old text are to become the string.
    virtual std::optional<bool> textFieldShouldChangeCharacters(
        TextField *, int /*location*/, int /*length*/, const QString &)
    {
        return std::nullopt;
    }
    virtual std::optional<bool> textFieldShouldClear(TextField *) { return std::nullopt; }
    virtual std::optional<bool> textFieldShouldReturn(TextField *) { return std::nullopt; }
};

// One line of editable text over Qt's native line editor, so input methods, selection and the
// clipboard behave as on the desktop. The delegate may refuse each change before it stays.
class TextField : public Control
{
    Q_OBJECT

public:
    enum class BorderStyle { None, Line, Bezel, RoundedRect };
    enum class ViewMode { Never, WhileEditing, UnlessEditing, Always };
    enum class KeyboardType {
        Default,
        ASCIICapable,
        NumbersAndPunctuation,
        URL,
        NumberPad,
        PhonePad,
        EmailAddress,
        DecimalPad,
        WebSearch
    };
    enum class ReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall };

    explicit TextField(const QRectF &frame = QRectF());
    ~TextField() override;

    QString text() const;
    void setText(const QString &text);
    QString placeholder() const;
    void setPlaceholder(const QString &placeholder);
    QFont font() const;
    void setFont(const QFont &font);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &color);
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment);
    BorderStyle borderStyle() const { return m_borderStyle; }
    void setBorderStyle(BorderStyle style);
    ResizableImage background() const { return m_background; }
    void setBackground(const ResizableImage &image);
    bool isSecureTextEntry() const { return m_secure; }
    void setSecureTextEntry(bool secure);
    ViewMode clearButtonMode() const { return m_clearMode; }
    void setClearButtonMode(ViewMode mode);
    bool clearsOnBeginEditing() const { return m_clearsOnBegin; }
    void setClearsOnBeginEditing(bool v) { m_clearsOnBegin = v; }
    View *leftView() const { return m_leftView; }
    void setLeftView(View *view);
    ViewMode leftViewMode() const { return m_leftMode; }
    void setLeftViewMode(ViewMode mode)
    {
        m_leftMode = mode;
        setNeedsLayout();
    }
    View *rightView() const { return m_rightView; }
    void setRightView(View *view);
    ViewMode rightViewMode() const { return m_rightMode; }
    void setRightViewMode(ViewMode mode)
    {
        m_rightMode = mode;
        setNeedsLayout();
    }
    // Space kept clear around the text inside the field.
    EdgeInsets textInsets() const { return m_textInsets; }
    void setTextInsets(const EdgeInsets &insets)
    {
        m_textInsets = insets;
        setNeedsLayout();
    }
    KeyboardType keyboardType() const { return m_keyboardType; }
    void setKeyboardType(KeyboardType type);
    ReturnKeyType returnKeyType() const { return m_returnKeyType; }
    void setReturnKeyType(ReturnKeyType type) { m_returnKeyType = type; }
    bool enablesReturnKeyAutomatically() const { return m_enablesReturn; }
    void setEnablesReturnKeyAutomatically(bool v) { m_enablesReturn = v; }
    int maximumLength() const;
    void setMaximumLength(int length);

    // A bar shown along the top of the keyboard while the field is being edited (at the bottom of
    // the window while no keyboard is shown); it follows the keyboard notifications. Several
    // fields may share one bar. The field keeps the view while it is not shown.
    View *inputAccessoryView() const { return m_accessory; }
    void setInputAccessoryView(View *view);
    bool isInputAccessoryViewShown() const;

    TextFieldDelegate *delegate() const { return m_delegate; }
    void setDelegate(TextFieldDelegate *delegate) { m_delegate = delegate; }

    bool isEditing() const { return m_editing; }
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const;

    // The text stops short of the clear button while that is shown.
    virtual QRectF textRectForBounds(const QRectF &bounds) const;
    virtual QRectF editingRectForBounds(const QRectF &bounds) const;
    virtual QRectF leftViewRectForBounds(const QRectF &bounds) const;
    virtual QRectF rightViewRectForBounds(const QRectF &bounds) const;
    // Where the clear button is drawn and taken: a 19-point square 6 points in from the right,
    // centred vertically. It shows while the clear button mode says so and there is text.
    virtual QRectF clearButtonRectForBounds(const QRectF &bounds) const;
    // Where the placeholder is drawn while there is no text: the text's rectangle.
    virtual QRectF placeholderRectForBounds(const QRectF &bounds) const;
    bool isClearButtonShown() const;
    // The clear button's tap: empties the field unless the delegate refuses.
    void clearButtonTapped();

    // The native editor, for tests that type into it.
    QLineEdit *lineEdit() const { return m_edit; }

    void setEnabled(bool enabled) override;
    void layoutSubviews() override;
    void drawRect(QPainter &painter, const QRectF &rect) override;
    void touchesEnded(const Touch &touch) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void edited(const QString &text);
    void applyStyle();
    void drawBackground(QPainter &painter, const QRectF &rect);
    bool showsSideView(ViewMode mode) const;
    void showInputAccessoryView();
    void hideInputAccessoryView();
    void placeInputAccessoryView(const QRectF &keyboardFrame);
    void textDidChange();

    QLineEdit *m_edit;
    View *m_clearButton;
    QString m_placeholder;
    QString m_lastText;
    QColor m_textColor = Qt::black;
    TextAlignment m_alignment = TextAlignment::Left;
    BorderStyle m_borderStyle = BorderStyle::None;
    ResizableImage m_background;
    bool m_secure = false;
    ViewMode m_clearMode = ViewMode::Never;
    bool m_clearsOnBegin = false;
    View *m_leftView = nullptr;
    View *m_rightView = nullptr;
    ViewMode m_leftMode = ViewMode::Never;
    ViewMode m_rightMode = ViewMode::Never;
    EdgeInsets m_textInsets;
    KeyboardType m_keyboardType = KeyboardType::Default;
    ReturnKeyType m_returnKeyType = ReturnKeyType::Default;
    bool m_enablesReturn = false;
    TextFieldDelegate *m_delegate = nullptr;
    bool m_editing = false;
    bool m_reverting = false;
    QPointer<View> m_accessory;
};

} // namespace platform::ui
