#pragma once

#include "View.h"

#include <QtCore/QPointer>

namespace platform::ui {

class Button;
class ImageView;
class Label;
class TableView;

// One row of a table: a content view holding the style's labels and image, an accessory on the
// right, an editing control on the left while editing, and its own separator line.
class TableViewCell : public View
{
    Q_OBJECT

public:
    enum class Style { Default, Value1, Value2, Subtitle };
    enum class AccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark, DetailButton };
    enum class SelectionStyle { None, Blue, Gray, Default };
    enum class EditingStyle { None, Delete, Insert };

    explicit TableViewCell(Style style = Style::Default, const QString &reuseIdentifier = QString());
    ~TableViewCell() override;

    Style style() const { return m_style; }
    QString reuseIdentifier() const { return m_reuseIdentifier; }
    // Called before a reused cell is handed out again.
    virtual void prepareForReuse();

    View *contentView() const { return m_contentView; }
    Label *textLabel() const { return m_textLabel; }
    // Null for the default style.
    Label *detailTextLabel() const { return m_detailTextLabel; }
    ImageView *imageView() const { return m_imageView; }

    AccessoryType accessoryType() const { return m_accessoryType; }
    void setAccessoryType(AccessoryType type);
    // A view of its own replaces the accessory type's; the cell owns it.
    View *accessoryView() const { return m_accessoryView; }
    void setAccessoryView(View *view);
    AccessoryType editingAccessoryType() const { return m_editingAccessoryType; }
    void setEditingAccessoryType(AccessoryType type);
    View *editingAccessoryView() const { return m_editingAccessoryView; }
    void setEditingAccessoryView(View *view);

    SelectionStyle selectionStyle() const { return m_selectionStyle; }
    virtual void setSelectionStyle(SelectionStyle style)
    {
        m_selectionStyle = style;
        update();
    }
    virtual bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted, bool animated = false);
    bool isEditing() const { return m_editing; }
    virtual void setEditing(bool editing, bool animated = false);
    EditingStyle editingStyle() const { return m_editingStyle; }
    bool showingDeleteConfirmation() const { return m_showingDeleteConfirmation; }
    // What the cell shows beside its content, as flags; 0 is the default state.
    enum StateMask { StateShowingEditControlMask = 1, StateShowingDeleteConfirmationMask = 2 };
    int state() const;
    // Told around each change of state(), with the new state: before and after the cell changes.
    virtual void willTransitionToState(int) { }
    virtual void didTransitionToState(int) { }
    bool shouldIndentWhileEditing() const { return m_indentWhileEditing; }
    void setShouldIndentWhileEditing(bool v)
    {
        m_indentWhileEditing = v;
        setNeedsLayout();
    }
    int indentationLevel() const { return m_indentationLevel; }
    void setIndentationLevel(int level)
    {
        m_indentationLevel = std::max(0, level);
        setNeedsLayout();
    }
    qreal indentationWidth() const { return m_indentationWidth; }
    void setIndentationWidth(qreal width)
    {
        m_indentationWidth = width;
        setNeedsLayout();
    }

    // The cell owns these views.
    View *backgroundView() const { return m_backgroundView; }
    void setBackgroundView(View *view);
    View *selectedBackgroundView() const { return m_selectedBackgroundView; }
    void setSelectedBackgroundView(View *view);

    EdgeInsets separatorInset() const { return m_separatorInset; }
    void setSeparatorInset(const EdgeInsets &insets)
    {
        m_separatorInset = insets;
        m_separatorInsetSet = true;
        update();
    }

    TableView *tableView() const { return m_table; }

    // A cell kept by its owner (a ready-made row) is only taken off the table when it scrolls away
    // or is reloaded, never pooled or deleted by the table.
    bool isKeptByOwner() const { return m_keptByOwner; }
    void setKeptByOwner(bool kept) { m_keptByOwner = kept; }

    void layoutSubviews() override;
    void drawRect(QPainter &painter, const QRectF &rect) override;

    // Set by the table.
    void setEditingStyle(EditingStyle style)
    {
        m_editingStyle = style;
        setNeedsLayout();
    }
    void setShowingDeleteConfirmation(bool showing);
    void setSeparator(bool visible, const QColor &color, const EdgeInsets &tableInset);

private:
    friend class TableView;

    void updateAccessory();
    void updateEditingControl();
    void updateDeleteConfirmation(bool showing);
    void applyHighlight();

    Style m_style;
    QString m_reuseIdentifier;
    View *m_contentView;
    Label *m_textLabel;
    Label *m_detailTextLabel = nullptr;
    ImageView *m_imageView;
    AccessoryType m_accessoryType = AccessoryType::None;
    QPointer<View> m_accessoryView;
    View *m_builtInAccessory = nullptr;
    AccessoryType m_editingAccessoryType = AccessoryType::None;
    QPointer<View> m_editingAccessoryView;
    SelectionStyle m_selectionStyle = SelectionStyle::Default;
    bool m_selected = false;
    bool m_highlighted = false;
    bool m_editing = false;
    EditingStyle m_editingStyle = EditingStyle::Delete;
    bool m_showingDeleteConfirmation = false;
    bool m_indentWhileEditing = true;
    int m_indentationLevel = 0;
    qreal m_indentationWidth = 10;
    QPointer<View> m_backgroundView;
    QPointer<View> m_selectedBackgroundView;
    View *m_defaultSelectedBackground = nullptr;
    Button *m_editingControl = nullptr;
    Button *m_deleteButton = nullptr;
    EdgeInsets m_separatorInset;
    bool m_separatorInsetSet = false;
    bool m_separatorVisible = false;
    QColor m_separatorColor;
    EdgeInsets m_tableSeparatorInset;
    TableView *m_table = nullptr;
    bool m_keptByOwner = false;
};

} // namespace platform::ui
