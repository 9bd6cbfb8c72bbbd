/*
 * Ties a screen to its gadget with shared pointers, so an entry in KRMainGadgetsHolder's list
 * keeps both alive until controllerDismissed removes it.
 */
#pragma once

#include "KRGadget.h"

#include <memory>

// One modal screen presented for a gadget: the screen and the gadget that asked for it.
class KRModalViewControllerItem
{
public:
    // Leaves both pointers null until the setters fill them.
    KRModalViewControllerItem() = default;
    // The pointers are taken by value and moved in, so temporaries are not copied.
    KRModalViewControllerItem(
        std::shared_ptr<platform::ui::ViewController> viewController, std::shared_ptr<KRGadget> gadget)
        : m_viewController(std::move(viewController))
        , m_gadget(std::move(gadget))
    { }

    const std::shared_ptr<platform::ui::ViewController> &viewController() const { return m_viewController; }
    void setViewController(const std::shared_ptr<platform::ui::ViewController> &controller)
    {
        m_viewController = controller;
    }
    const std::shared_ptr<KRGadget> &gadget() const { return m_gadget; }
    void setGadget(const std::shared_ptr<KRGadget> &gadget) { m_gadget = gadget; }

private:
    std::shared_ptr<platform::ui::ViewController> m_viewController;
    std::shared_ptr<KRGadget> m_gadget;
};
