#pragma once

#include "platform/ui/TableViewCell.h"

// The application's base cell: inset horizontally by the idiom's cell offset when asked, with a
// selection that can be held (force-selected) and fixes for newer systems' cell layout.
class KRTableViewCell : public platform::ui::TableViewCell
{
    Q_OBJECT

public:
    explicit KRTableViewCell(Style style = Style::Default, const QString &reuseIdentifier = QString());

    // A new cell of class T in the default style with T's reuse identifier. It does not call
    // setup(): T's constructor runs T's own.
    template <typename T = KRTableViewCell> static T *tableViewCell()
    {
        return new T(Style::Default, reuseIdentifierForClass<T>());
    }
    // The class's name.
    template <typename T = KRTableViewCell> static QString reuseIdentifierForClass()
    {
        return QString::fromLatin1(T::staticMetaObject.className());
    }

    // Set-up of a new cell, run once by the constructor however the cell is made; the base makes
    // the cell exclusive-touch. A constructor runs only its own class's part, so a subclass that
    // overrides this calls it at the end of its own constructor; nothing else will, and nothing
    // notices when it does not.
    virtual void setup();

    bool isForceSelected() const { return m_forceSelected; }
    void setForceSelected(bool forceSelected, bool animated = false);
    bool shouldAdjustOffset() const { return m_shouldAdjustOffset; }
    void setShouldAdjustOffset(bool adjust) { m_shouldAdjustOffset = adjust; }
    bool shouldRemoveSelectionStyle() const { return m_shouldRemoveSelectionStyle; }
    void setShouldRemoveSelectionStyle(bool remove) { m_shouldRemoveSelectionStyle = remove; }
    virtual qreal cellOffset() const { return m_cellOffset; }
    void setCellOffset(qreal offset) { m_cellOffset = offset; }

    void setSelected(bool selected, bool animated = false) override;
    void setSelectionStyle(SelectionStyle style) override;
    void setFrame(const QRectF &frame) override;
    void layoutSubviews() override;
    void didTransitionToState(int state) override;

private:
    bool m_forceSelected = false;
    bool m_shouldAdjustOffset = false;
    bool m_shouldRemoveSelectionStyle = false;
    qreal m_cellOffset;
};
