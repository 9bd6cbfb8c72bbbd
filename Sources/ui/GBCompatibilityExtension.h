/*
 * Declares free functions that get and set a table cell's text, font, text colour and two
 * pictures. Getter and setter of a pair go to the same property of the cell's subview, so a value
 * set directly on the label or image view is also what the getter answers.
 */
#pragma once

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QImage>

namespace platform::ui {
class TableViewCell;
}

// Simple cell properties mapped onto the cell's text label and image view.
namespace GBCompatibilityExtension {

QString gb_text(const platform::ui::TableViewCell *cell);
void setGb_text(platform::ui::TableViewCell *cell, const QString &text);
QFont gb_font(const platform::ui::TableViewCell *cell);
void setGb_font(platform::ui::TableViewCell *cell, const QFont &font);
QColor gb_textColor(const platform::ui::TableViewCell *cell);
void setGb_textColor(platform::ui::TableViewCell *cell, const QColor &color);
QImage gb_image(const platform::ui::TableViewCell *cell);
void setGb_image(platform::ui::TableViewCell *cell, const QImage &image);
QImage gb_selectedImage(const platform::ui::TableViewCell *cell);
void setGb_selectedImage(platform::ui::TableViewCell *cell, const QImage &image);

} // namespace GBCompatibilityExtension
