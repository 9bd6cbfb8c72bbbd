#pragma once

#include "KRPrintSettingSectionElement.h"

#include "Sources/ui/KRCollectionViewController.h"

#include <QtCore/QVariantList>
#include <QtGui/QImage>

#include <memory>
#include <optional>

class GBPrintInfo;
class KRSettingGridViewController;

// Pictures and titles of a grid's values.
class KRSettingGridViewControllerDatasource
{
public:
    virtual ~KRSettingGridViewControllerDatasource() = default;
    // A null image for none.
    virtual QImage settingGridViewControllerRequiresImageForValue(KRSettingGridViewController *, const QVariant &) = 0;
    // nullopt = not answered: the print info's localised value is used.
    virtual std::optional<QString> settingGridViewControllerRequiresTitleForValue(
        KRSettingGridViewController *, const QVariant &)
    {
        return std::nullopt;
    }
};

// The grid's collection: a touch on another tile leaves the chosen tile looking chosen.
class KRInternalCollectionView : public platform::ui::CollectionView
{
    Q_OBJECT

public:
    using platform::ui::CollectionView::CollectionView;
    void touchesBegan(const platform::ui::Touch &touch) override;
};

// The flow layout the grid gives its collection.
struct KRSettingGridLayout
{
    QSizeF itemSize { 170, 170 };
    qreal minimumLineSpacing = 27;
    qreal minimumInteritemSpacing = 16;
    platform::ui::EdgeInsets sectionInset { 79, 15, 79, 0 };
};

// A grid of big tiles, one per value the print info offers for one setting. Choosing a tile writes the
// value into the print info, lets it re-validate and reports the value it then holds.
class KRSettingGridViewController : public KRCollectionViewController, public MPSettingsChangeNotifier
{
    Q_OBJECT

public:
    KRSettingGridViewController(const std::shared_ptr<GBPrintInfo> &printInfo, const QString &settingName);
    ~KRSettingGridViewController() override;

    QString settingName() const { return m_settingName; }
    std::shared_ptr<GBPrintInfo> printInfo() const { return m_printInfo; }
    void setPrintInfo(const std::shared_ptr<GBPrintInfo> &printInfo) { m_printInfo = printInfo; }
    MPSettingsChangeNotifierDelegate *delegate() const { return m_delegate; }
    void setDelegate(MPSettingsChangeNotifierDelegate *delegate) { m_delegate = delegate; }
    KRSettingGridViewControllerDatasource *datasource() const { return m_datasource; }
    void setDatasource(KRSettingGridViewControllerDatasource *datasource) { m_datasource = datasource; }
    const KRSettingGridLayout &layoutManager() const { return m_layout; }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    virtual QVariant currentValue() const;
    virtual void setCurrentValue(const QVariant &value);
    // Selects the current value's tile; a value not offered leaves the selection as it is.
    void selectCurrentValue();
    virtual QVariantList values() const;
    virtual QString titleForValue(const QVariant &value);
    virtual QImage imageForValue(const QVariant &value);
    // Re-selects the current value.
    void update();

    int numberOfItemsInSection(platform::ui::CollectionView *collectionView, int section) override;
    platform::ui::CollectionViewCell *cellForItemAtIndexPath(
        platform::ui::CollectionView *collectionView, const platform::ui::IndexPath &indexPath) override;
    void didSelectItemAtIndexPath(
        platform::ui::CollectionView *collectionView, const platform::ui::IndexPath &indexPath) override;

protected:
    void notifyDelegateDidChangeSetting(const QString &setting, const QVariant &from, const QVariant &to);

private:
    QString m_settingName;
    std::shared_ptr<GBPrintInfo> m_printInfo;
    MPSettingsChangeNotifierDelegate *m_delegate = nullptr;
    KRSettingGridViewControllerDatasource *m_datasource = nullptr;
    KRSettingGridLayout m_layout;
};

// Orientation values pictured by their number.
class KRPrintConfigurationOrientationViewController : public KRSettingGridViewController
{
    Q_OBJECT

public:
    using KRSettingGridViewController::KRSettingGridViewController;
    QImage imageForValue(const QVariant &value) override;
};

// Paper options (GBPaperOption values) in place of a setting's values.
class KRPrintConfigurationPaperSizeViewController : public KRSettingGridViewController
{
    Q_OBJECT

public:
    using KRSettingGridViewController::KRSettingGridViewController;
    QVariantList values() const override;
    QVariant currentValue() const override;
    void setCurrentValue(const QVariant &value) override;
    QString titleForValue(const QVariant &value) override;
    QImage imageForValue(const QVariant &value) override;
};
