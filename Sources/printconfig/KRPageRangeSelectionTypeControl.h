#pragma once

#include "KRPageRangeSelectionControl.h"

#include "platform/ui/TextField.h"

#include <QtCore/QList>

namespace platform::ui {
class Label;
}

// Number fields for the selection, laid out in one centred row of labels and fields. Only digits can be typed
// or pasted; a field's number takes effect when its editing ends.
class KRPageRangeSelectionTypeControl : public KRPageRangeSelectionControl, public platform::ui::TextFieldDelegate
{
    Q_OBJECT

public:
    using KRPageRangeSelectionControl::KRPageRangeSelectionControl;

    static platform::ui::Label *label();
    // 36 × 31 points.
    static platform::ui::TextField *textField();

    std::optional<bool> textFieldShouldChangeCharacters(
        platform::ui::TextField *field, int location, int length, const QString &replacement) override;
    // Lays the row out in the bounds inset by the content insets, then shows the selection in the fields.
    void layoutSubviews() override;
    // Keeps the width; the height is the tallest item plus the top and bottom content insets.
    QSizeF sizeThatFits(const QSizeF &size) const override;
    // Ends the editing of the control and of each field.
    void endEditingAnimated(bool animated) override;

protected:
    // The row's items, left to right.
    virtual QList<platform::ui::View *> rowItems() const = 0;
    virtual QList<platform::ui::TextField *> textFields() const = 0;

    // Leaf classes call this from their destructors: a field that loses the focus while it goes tells its
    // delegate.
    void releaseTextFields();

private:
    static QSizeF rowItemSize(const platform::ui::View *item);
};
