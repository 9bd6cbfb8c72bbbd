/*
 * Declares the tablet overrides of the default builder, which the more specific tablet builders
 * refine further. Several of these methods call each other virtually, so overriding a colour, a
 * font or a single setup step also changes the methods built on it.
 */
#pragma once

#include "KRUIBuilder.h"

// The default builder's tablet variant.
class KRiPadUIBuilder : public KRUIBuilder
{
    Q_OBJECT

public:
    KRiPadUIBuilder() = default;

    QColor blurredWhiteTextColor() override;
    QColor separatorColor() override;
    QColor lightGreyBackgroundColor() override;
    // Read by setupBarButtonItem for titles, and so it also reaches buttons set up with
    // barButtonAppearance.
    QFont barButtonItemFont() override;

    std::shared_ptr<KRBarButtonItem> barButtonItem() override;
    std::shared_ptr<KRBarButtonItem> backBarButtonItem() override;
    using KRUIBuilder::setupBarButtonItem;
    using KRUIBuilder::setupNavigationBarButtonItem;
    // Works out a style from the item's title, image and style, then continues in the overload
    // below.
    std::shared_ptr<platform::ui::BarButtonItem> setupNavigationBarButtonItem(
        std::shared_ptr<platform::ui::BarButtonItem> item, int position = PositionNone) override;
    // Builds the replacement item for a given style. The position has no effect in this class.
    std::shared_ptr<platform::ui::BarButtonItem> setupNavigationBarButtonItem(
        std::shared_ptr<platform::ui::BarButtonItem> item, int style, int position) override;
    void setupBarButtonItem(KRBarButtonItem *item, const QString &title) override;
    std::shared_ptr<platform::ui::BarButtonItem> backNavigationBarButtonItemWithTarget(
        std::function<void(platform::ui::BarButtonItem *)> action) override;

    using KRUIBuilder::setupButton;
    void setupButton(platform::ui::Button *button, int style) override;
    // Runs the two-argument overload first, then optionally takes the size and title font of a bar
    // button.
    void setupButton(platform::ui::Button *button, int style, bool barButtonAppearance) override;

    void setupToolbar(platform::ui::Toolbar *toolbar) override;
    void setupTextField(platform::ui::TextField *textField) override;
    void setupHolderView(platform::ui::View *view) override;
    void setupProgressView(platform::ui::ProgressView *progressView) override;
    void setupNavigationBar(platform::ui::NavigationBar *bar) override;
    void setupCollectionView(platform::ui::CollectionView *collectionView) override;

    // The item's title view, or a new centred label made its title view, showing the title (the
    // item's own when none is given).
    virtual void setupNavigationItem(platform::ui::NavigationItem *item, const QString &title = QString());
};
