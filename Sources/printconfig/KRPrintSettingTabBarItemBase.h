/*
 * Declares the bar items that stack an icon over a title, with a variant that draws a number on
 * the icon and a second variant that reuses it under other accessor names. The accessors hand out
 * the live subviews, so a caller's change to text, image or visibility counts in the next
 * measurement.
 */
#pragma once

#include "KRPrintConfigurationTabBarItem.h"

namespace platform::ui {
class Label;
}

// A setting of the print-settings bar: an icon above a title, as wide as the wider of the two.
class KRPrintSettingTabBarItemBase : public KRPrintConfigurationTabBarItem
{
    Q_OBJECT

public:
    explicit KRPrintSettingTabBarItemBase(const QRectF &frame = QRectF());

    platform::ui::Label *titleLabel() const { return m_titleLabel; }
    platform::ui::ImageView *imageView() const { return m_imageView; }
    // 0 on a tablet, -1 elsewhere.
    virtual double imageTitleIndent() const;

    void sizeToFit() override;
    QSizeF sizeThatFits(const QSizeF &size) const override;
    void layoutSubviews() override;
    void setHighlighted(bool highlighted) override;

private:
    platform::ui::Label *m_titleLabel = nullptr;
    platform::ui::ImageView *m_imageView = nullptr;
};

// A setting item whose icon carries a number.
class KRNumberOfCopiesPrintSettingTabBarItem : public KRPrintSettingTabBarItemBase
{
    Q_OBJECT

public:
    explicit KRNumberOfCopiesPrintSettingTabBarItem(const QRectF &frame = QRectF());

    platform::ui::Label *numberOfCopiesLabel() const { return m_numberLabel; }
    quint64 numberOfCopies() const { return m_number; }
    // Stores the number, writes it to the label and lays the item out before returning.
    void setNumberOfCopies(quint64 number);

    void layoutSubviews() override;
    void setHighlighted(bool highlighted) override;

private:
    platform::ui::Label *m_numberLabel = nullptr;
    // Starts at 0, but no text is written to the label until setNumberOfCopies() is called.
    quint64 m_number = 0;
};

// Shares the number, label and layout of the copies item; numberOfImages() and numberOfCopies()
// read the same field.
class KRNumberOfImagesPrintSettingTabBarItem : public KRNumberOfCopiesPrintSettingTabBarItem
{
    Q_OBJECT

public:
    using KRNumberOfCopiesPrintSettingTabBarItem::KRNumberOfCopiesPrintSettingTabBarItem;
    quint64 numberOfImages() const { return numberOfCopies(); }
    void setNumberOfImages(quint64 number) { setNumberOfCopies(number); }
};
