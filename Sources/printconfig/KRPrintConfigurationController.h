#pragma once

#include "KRPrintConfigurationTabBarItem.h"
#include "KRPrintSettingSectionElement.h"

#include "Spoolcraft/PrintService/core/GBPrinter.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtGui/QTransform>

#include <memory>
#include <optional>

class GBPrintInfo;
class KRDocumentInfo;
class KRPrintConfigurationController;
class KRPrintConfigurationTabBar;

namespace platform::ui {
class View;
class ViewController;
} // namespace platform::ui

// What a node tells its parent.
class KRPrintConfigurationControllerDelegate
{
public:
    virtual ~KRPrintConfigurationControllerDelegate() = default;
    // The node asks to be closed.
    virtual void printConfigurationControllerWantsDisappear(KRPrintConfigurationController *) { }
    // The node closed itself.
    virtual void printConfigurationControllerDidDisapear(KRPrintConfigurationController *) { }
    virtual void printConfigurationControllerRequiresPreviewForPrintInfo(
        KRPrintConfigurationController *, const std::shared_ptr<GBPrintInfo> &)
    { }
    // 0 no tool, 1 move, 2 resize to fit the page, 3 resize by hand, 4 original size.
    virtual void printConfigurationControllerRequiresEditMode(KRPrintConfigurationController *, qint64 /*mode*/) { }
};

// The object that owns the views the tree shows itself in.
class KRPrintConfigurationControllerAppearance
{
public:
    virtual ~KRPrintConfigurationControllerAppearance() = default;
    virtual void showDetailsTabBar(KRPrintConfigurationTabBar *tabBar, bool animated) = 0;
    virtual void hideDetailsTabBarAnimated(bool animated) = 0;
    virtual void showDetailsViewController(
        const std::shared_ptr<platform::ui::ViewController> &controller, bool animated)
        = 0;
    virtual void hideDetailsViewControllerAnimated(bool animated) = 0;
    virtual platform::ui::View *view() = 0;
    virtual KRPrintConfigurationTabBar *tabBar() = 0;
    virtual KRPrintConfigurationTabBar *detailsTabBar() = 0;
    virtual platform::ui::ViewController *detailsViewController() = 0;
};

// The previewed content; nullopt = not answered.
class KRPrintConfigurationControllerDataSource
{
public:
    virtual ~KRPrintConfigurationControllerDataSource() = default;
    virtual std::optional<QList<std::shared_ptr<KRDocumentInfo>>> documentInfos() { return std::nullopt; }
    virtual std::optional<QImage> previewImage() { return std::nullopt; }
    virtual std::optional<QTransform> previewTransform() { return std::nullopt; }
    virtual std::optional<bool> isContentValid() { return std::nullopt; }
};

// One node of the tablet print-settings tree: an item in its parent's bar, whether it is offered for
// the print info, printer and content, and how it opens and closes. Make nodes with create(), which
// runs setup() once the object is complete.
class KRPrintConfigurationController : public MPSettingsChangeNotifier
{
public:
    using Ptr = std::shared_ptr<KRPrintConfigurationController>;

    explicit KRPrintConfigurationController(const std::shared_ptr<GBPrintInfo> &printInfo);
    ~KRPrintConfigurationController() override;
    KRPrintConfigurationController(const KRPrintConfigurationController &) = delete;
    KRPrintConfigurationController &operator=(const KRPrintConfigurationController &) = delete;

    template <typename T> static std::shared_ptr<T> create(const std::shared_ptr<GBPrintInfo> &printInfo)
    {
        auto made = std::make_shared<T>(printInfo);
        made->setup();
        return made;
    }

    virtual void update() { }
    virtual void setup() { }
    virtual bool isPresented() const { return false; }
    virtual bool shouldShowDoneButton() const { return true; }
    virtual void appearAnimated(bool) { }
    virtual void disapearAnimated(bool) { }
    virtual void didRotateFromInterfaceOrientation(int) { }
    virtual bool isAvailable() const { return true; }

    void notifyDelegteWantsDisappear();
    void notifyDelegteDidDisapear();
    void notifyDelegteRequiresPreviewForPrintInfo(const std::shared_ptr<GBPrintInfo> &printInfo);
    void notifyDelegteRequiresEditMode(qint64 mode);
    // To a delegate that follows setting changes.
    void notifyDelegateDidChangeSetting(const QString &setting, const QVariant &from, const QVariant &to);

    std::shared_ptr<GBPrintInfo> printInfo() const { return m_printInfo; }
    virtual void setPrintInfo(const std::shared_ptr<GBPrintInfo> &printInfo) { m_printInfo = printInfo; }
    // The print info's printer; null for none or for a binding that is not a printer.
    GBPrinter::Ptr printer() const;
    KRPrintConfigurationTabBarItem *tabBarItem() const { return m_tabBarItem; }
    // The node keeps the item; a bar that leaves it out only removes it.
    void setTabBarItem(KRPrintConfigurationTabBarItem *item);
    KRPrintConfigurationControllerAppearance *appearance() const { return m_appearance; }
    virtual void setAppearance(KRPrintConfigurationControllerAppearance *appearance) { m_appearance = appearance; }
    KRPrintConfigurationControllerDataSource *dataSource() const { return m_dataSource; }
    virtual void setDataSource(KRPrintConfigurationControllerDataSource *dataSource) { m_dataSource = dataSource; }
    KRPrintConfigurationControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRPrintConfigurationControllerDelegate *delegate) { m_delegate = delegate; }
    quint64 configurationOptions() const { return m_configurationOptions; }
    virtual void setConfigurationOptions(quint64 options) { m_configurationOptions = options; }

protected:
    // The data source's preview image; null when it has none or gives none.
    QImage previewImage() const;
    // The preset of the print info; empty without one.
    QString presetCategory() const;
    bool isMSVPrinter() const;

private:
    std::shared_ptr<GBPrintInfo> m_printInfo;
    QPointer<KRPrintConfigurationTabBarItem> m_tabBarItem;
    KRPrintConfigurationControllerAppearance *m_appearance = nullptr;
    KRPrintConfigurationControllerDataSource *m_dataSource = nullptr;
    KRPrintConfigurationControllerDelegate *m_delegate = nullptr;
    quint64 m_configurationOptions = 0;
};
