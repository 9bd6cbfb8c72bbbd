#pragma once

#include "MPUIBuilder.h"

#include "platform/ResizableImage.h"

#include <QtCore/QPointF>
#include <QtCore/QString>

#include <functional>
#include <memory>

class KRBarButtonItem;

// The application's default builder (phones, and the base of every builder). Feature builders
// derive from it; a tablet twin is the class of the same name with "KRiPad" in place of "KR",
// found by name at run time.
class KRUIBuilder : public MPUIBuilder
{
    Q_OBJECT

public:
    using Factory = std::function<std::shared_ptr<KRUIBuilder>()>;
    // Button style codes.
    enum { ButtonStyleNone = 0, ButtonStyleBlue = 1, ButtonStyleRed = 2, ButtonStyleGrey = 3 };

    KRUIBuilder();

    // Makes a builder of class T for the idiom: on a tablet (idiom 1) its tablet twin when one is
    // registered and T is not already a tablet builder; otherwise a plain T.
    template <typename T> static std::shared_ptr<KRUIBuilder> initForDeviceIdiom(int idiom)
    {
        auto builder = std::make_shared<T>();
        return twinForDeviceIdiom(builder, idiom);
    }
    // The idiom of the current device as initForDeviceIdiom() takes it.
    static int currentDeviceIdiom();

    // Builder classes that may be found by name (tablet twins). Registering a name again replaces it.
    static void registerBuilderClass(const QString &className, Factory factory);
    static std::shared_ptr<KRUIBuilder> builderOfClassNamed(const QString &className);

    // Palette.
    QColor lightBlueTextColor() override;
    QColor blueTextColor() override;
    virtual QColor blurredWhiteTextColor();
    virtual QColor separatorColor();
    QColor labelTextDefaultColor() override;
    QColor lightGreyTextColor() override;
    QColor greyTextColor() override;
    QColor lightGreyBackgroundColor() override;
    virtual QColor darkGreyBackgroundColor();
    QColor greyBackgroundColor() override;
    virtual QColor blueBackgroundColor();
    QColor linkTextColor() override;

    // Fonts.
    std::optional<QFont> linkDefaultFont() override;
    virtual QFont barButtonItemFont();

    // Bar button items.
    virtual std::shared_ptr<KRBarButtonItem> barButtonItem();
    virtual std::shared_ptr<KRBarButtonItem> backBarButtonItem();
    using MPUIBuilder::setupNavigationBarButtonItem;
    std::shared_ptr<platform::ui::BarButtonItem> setupNavigationBarButtonItem(
        std::shared_ptr<platform::ui::BarButtonItem> item, int position = PositionNone) override;
    virtual std::shared_ptr<platform::ui::BarButtonItem> setupNavigationBarButtonItem(
        std::shared_ptr<platform::ui::BarButtonItem> item, int style, int position);
    virtual std::shared_ptr<platform::ui::BarButtonItem> setupNavigationBarButtonItem(
        std::shared_ptr<platform::ui::BarButtonItem> item, const QPointF &positionAdjustment);
    virtual void setupBarButtonItem(KRBarButtonItem *item, const QString &title);
    virtual void setupBarButtonItem(KRBarButtonItem *item, const QImage &image);
    virtual QPointF barButtonOffsetForPosition(int position);
    std::shared_ptr<platform::ui::BarButtonItem> backNavigationBarButtonItemWithTarget(
        std::function<void(platform::ui::BarButtonItem *)> action) override;
    int barMetrics() override;

    // Buttons.
    void setupButton(platform::ui::Button *button) override;
    virtual void setupButton(platform::ui::Button *button, int style);
    // With the flag set the button also takes the look of a bar button item of its title.
    virtual void setupButton(platform::ui::Button *button, int style, bool barButtonAppearance);

    // Bars, fields and views.
    void setupToolbar(platform::ui::Toolbar *toolbar) override;
    void setupTextField(platform::ui::TextField *textField) override;
    void setupHolderView(platform::ui::View *view) override;
    void setupProgressView(platform::ui::ProgressView *progressView) override;
    void setupNavigationBar(platform::ui::NavigationBar *bar) override;
    void setupLabelForNavigationItem(platform::ui::NavigationItem *item) override;

    // Tables and collections.
    void setupTableView(platform::ui::TableView *tableView) override;
    platform::ui::View *headerForSection(int section, platform::ui::TableView *tableView) override;
    qreal headerHeightForSection(int section, platform::ui::TableView *tableView) override;
    void setupCollectionView(platform::ui::CollectionView *collectionView) override;

    // Images of the bundle by name, as the builders use them.
    static QImage image(const QString &name);
    // Stretching only the middle column and row.
    static platform::ResizableImage stretchableImage(const QString &name);
    // The three images of a button style (normal, disabled, pressed); empty for other styles.
    static QList<QImage> buttonImagesForStyle(int style);

protected:
    // The button style's background images for the normal, disabled and highlighted states.
    void setupButtonImages(platform::ui::Button *button, int style);

private:
    static std::shared_ptr<KRUIBuilder> twinForDeviceIdiom(std::shared_ptr<KRUIBuilder> builder, int idiom);
};
