/*
 * Reads and writes a cell's appearance through its text label and its image view, keeping no state
 * of its own. The cell must not be null, as it is dereferenced at once.
 */
#include "GBCompatibilityExtension.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

namespace GBCompatibilityExtension {

QString gb_text(const platform::ui::TableViewCell *cell)
{
    return cell->textLabel()->text();
}

void setGb_text(platform::ui::TableViewCell *cell, const QString &text)
{
    cell->textLabel()->setText(text);
}

QFont gb_font(const platform::ui::TableViewCell *cell)
{
    return cell->textLabel()->font();
}

void setGb_font(platform::ui::TableViewCell *cell, const QFont &font)
{
    cell->textLabel()->setFont(font);
}

QColor gb_textColor(const platform::ui::TableViewCell *cell)
{
    return cell->textLabel()->textColor();
}

void setGb_textColor(platform::ui::TableViewCell *cell, const QColor &color)
{
    cell->textLabel()->setTextColor(color);
}

QImage gb_image(const platform::ui::TableViewCell *cell)
{
    // The image view answers a wrapper around the picture. Only the bare QImage is taken out of
    // it; whatever else the wrapper carries is not passed on.
    return cell->imageView()->image().image;
}

void setGb_image(platform::ui::TableViewCell *cell, const QImage &image)
{
    cell->imageView()->setImage(image);
}

// The selected picture is the image view's highlighted image, separate from the normal one:
// setting either leaves the other as it was.
QImage gb_selectedImage(const platform::ui::TableViewCell *cell)
{
    return cell->imageView()->highlightedImage().image;
}

void setGb_selectedImage(platform::ui::TableViewCell *cell, const QImage &image)
{
    cell->imageView()->setHighlightedImage(image);
}

} // namespace GBCompatibilityExtension
