#pragma once

#include <memory>

namespace platform::ui {
class ViewController;
}

class MPCloudStorageItem;

// Shows the screens a storage browser asks for on the right navigation stack.
class KRStorageViewControllerPresentation
{
public:
    virtual ~KRStorageViewControllerPresentation() = default;
    virtual void presentController(
        const std::shared_ptr<platform::ui::ViewController> &controller, platform::ui::ViewController *parent)
        = 0;
    virtual void presentPreviewController(
        const std::shared_ptr<platform::ui::ViewController> &controller, platform::ui::ViewController *parent)
        = 0;
};

// A screen that shows a storage's contents through a presentation object.
class KRStorageViewController
{
public:
    virtual ~KRStorageViewController() = default;
    virtual KRStorageViewControllerPresentation *presentation() const = 0;
    virtual void setPresentation(KRStorageViewControllerPresentation *presentation) = 0;
};

// A storage screen rooted at one storage item.
class KRStorageItemViewController : public KRStorageViewController
{
public:
    virtual std::shared_ptr<MPCloudStorageItem> rootItem() const = 0;
};
