#pragma once

#include <QtCore/QList>
#include <QtCore/QtGlobal>
#include <QtGui/QImage>
#include <QtGui/QTransform>

#include <memory>
#include <optional>

class GBPrintInfo;
class KRDocumentInfo;
class KRPrintConfigurationViewController;

// What a print-settings screen tells the preview that made it.
class KRPrintConfigurationViewControllerDelegate
{
public:
    virtual ~KRPrintConfigurationViewControllerDelegate() = default;
    virtual void printConfigurationViewControllerWillStart(KRPrintConfigurationViewController *) { }
    virtual void printConfigurationViewControllerDidUpdate(KRPrintConfigurationViewController *) { }
    virtual void printConfigurationViewControllerDidFinish(KRPrintConfigurationViewController *, bool /*applied*/) { }
    // Settings that change the document's layout changed: recompute the page count now.
    virtual void printConfigurationViewControllerRequiresAttributesUpdate(KRPrintConfigurationViewController *) { }
};

// What a print-settings screen may ask of the preview; nullopt = not answered.
class KRPrintConfigurationViewControllerDataSource
{
public:
    virtual ~KRPrintConfigurationViewControllerDataSource() = default;
    virtual std::optional<QList<std::shared_ptr<KRDocumentInfo>>> documentInfos() { return std::nullopt; }
    virtual std::optional<QImage> previewImage() { return std::nullopt; }
    virtual std::optional<QTransform> previewTransform() { return std::nullopt; }
    virtual std::optional<bool> isContentValid() { return std::nullopt; }
};

// The print-settings screens of both idioms. The print info is shared with the preview.
class KRPrintConfigurationViewController
{
public:
    virtual ~KRPrintConfigurationViewController() = default;

    virtual void updateConfiguration() = 0;
    virtual void updateAttributes() = 0;
    virtual quint64 configurationOptions() const = 0;
    virtual void setConfigurationOptions(quint64 options) = 0;
    virtual std::shared_ptr<GBPrintInfo> printInfo() const = 0;
    virtual void setPrintInfo(const std::shared_ptr<GBPrintInfo> &printInfo) = 0;
    virtual KRPrintConfigurationViewControllerDelegate *delegate() const = 0;
    virtual void setDelegate(KRPrintConfigurationViewControllerDelegate *delegate) = 0;
    virtual KRPrintConfigurationViewControllerDataSource *dataSource() const = 0;
    virtual void setDataSource(KRPrintConfigurationViewControllerDataSource *dataSource) = 0;
};
