#pragma once

#include "KRGadgetsHolder.h"

#include <memory>

// A factory of one subtree of the home screen's gadgets. Every call makes new objects, so a
// subtree is never shared between two holders; subclasses that must hand out the same gadgets
// again keep the first list themselves. The base makes nothing.
class KRGadgetsManager
{
public:
    KRGadgetsManager() = default;
    virtual ~KRGadgetsManager() = default;
    KRGadgetsManager(const KRGadgetsManager &) = delete;
    KRGadgetsManager &operator=(const KRGadgetsManager &) = delete;

    static std::shared_ptr<KRGadgetsManager> gadgetsManager();

    virtual KRGadgetsHolder::GadgetList gadgets() { return {}; }
    virtual std::shared_ptr<KRGadgetsHolder> gadgetsHolder() { return nullptr; }
    // The subtree offered on the home page; the base offers gadgetsHolder().
    virtual std::shared_ptr<KRGadgetsHolder> UIEnabledGadgetsHolder() { return gadgetsHolder(); }
};
