#pragma once

#include "platform/ui/Button.h"

#include <functional>
#include <memory>

class GBPrinter;

// The printer button of the tablet preview's toolbar as the toolbar uses it: a button that shows
// the printer in an info view and carries a print part. The maker gives the printers UI's printer
// info button behind this face; until one is installed the toolbar has no printer button.
class KRiPadContentPreviewPrinterButton : public platform::ui::Button
{
    Q_OBJECT

public:
    using Maker = std::function<KRiPadContentPreviewPrinterButton *()>;

    static void setMaker(Maker maker);
    // The installed maker, so that a stand-in can put it back.
    static Maker maker();
    // A new button from the maker; null while none is installed.
    static KRiPadContentPreviewPrinterButton *make();

    KRiPadContentPreviewPrinterButton();

    // Run when the print part is tapped.
    virtual void setPrintHandler(std::function<void()> handler) = 0;
    virtual bool isPrintEnabled() const = 0;
    virtual void setPrintEnabled(bool enabled) = 0;
    virtual void setPrintButtonTitle(const QString &title) = 0;
    // Keeps the button drawn highlighted.
    virtual bool forceHighlighted() const = 0;
    virtual void setForceHighlighted(bool highlighted) = 0;
    // The info view of the printer's kind, updated with the printer.
    virtual void updateWithPrinter(const std::shared_ptr<GBPrinter> &printer) = 0;
};
