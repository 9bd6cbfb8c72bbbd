#pragma once

#include "KRContentSourcesGadgetsHolder.h"
#include "KRGadgetsManager.h"

#include <QtCore/QStringList>

// Makes the content-source gadgets of the tablet home screen, each around a new source made by
// class name through the content-source registry, in a fixed order; a class that is not
// registered is left out.
class KRContentSourcesGadgetsManager : public KRGadgetsManager
{
public:
    static std::shared_ptr<KRContentSourcesGadgetsManager> gadgetsManager();

    // The sources the user picks by tapping, in the tablet's order.
    static QStringList UIEnabledContentSourceClasses();
    // The source that shows a document handed over by another application; it has no tile.
    static QString intentContentSourceClass();

    // New gadgets for the tapped sources.
    KRGadgetsHolder::GadgetList UIEnabledGadgets();
    // The tapped sources followed by the intent source.
    std::shared_ptr<KRGadgetsHolder> gadgetsHolder() override;
    // The tapped sources alone.
    std::shared_ptr<KRGadgetsHolder> UIEnabledGadgetsHolder() override;
};
