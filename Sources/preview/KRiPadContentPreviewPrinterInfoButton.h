/*
 * Adapts the printers screens' info button to the toolbar's button interface by laying it over the
 * whole face and forwarding calls to it. Touches on the print part go to the inner print button,
 * while other touches inside are claimed by the face, so that its own targets and background
 * images respond. Highlighting is therefore kept on both layers.
 */
#pragma once

#include "KRiPadContentPreviewPrinterButton.h"

#include "Sources/printers/KRPrinterInfoButton.h"
#include "Sources/printers/KRPrinterInfoView.h"
#include "Spoolcraft/PrintService/core/GBPrinter.h"

#include <memory>

// The toolbar's face over a printer info button that fills it. The face tracks the touches on
// the info part (so the toolbar's target and pressed background work), the print button its own.
class KRiPadContentPreviewPrinterInfoButton : public KRiPadContentPreviewPrinterButton
{
    Q_OBJECT

public:
    KRiPadContentPreviewPrinterInfoButton()
        : m_button(KRPrinterInfoButton::printerInfoButton())
    {
        m_button->setFrame(bounds());
        m_button->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
        addSubview(m_button);
    }

    KRPrinterInfoButton *infoButton() const { return m_button; }

    void setPrintHandler(std::function<void()> handler) override { m_button->setPrintHandler(std::move(handler)); }
    bool isPrintEnabled() const override { return m_button->isPrintEnabled(); }
    void setPrintEnabled(bool enabled) override { m_button->setPrintEnabled(enabled); }
    void setPrintButtonTitle(const QString &title) override { m_button->setPrintButtonTitle(title); }
    bool forceHighlighted() const override { return m_button->forceHighlighted(); }
    void setForceHighlighted(bool highlighted) override
    {
        // The inner flag is set first because setHighlighted() reads it back through
        // forceHighlighted().
        m_button->setForceHighlighted(highlighted);
        setHighlighted(highlighted);
    }
    void setHighlighted(bool highlighted) override
    {
        // A forced highlight wins on the face: setHighlighted(false) at the end of a touch leaves
        // it highlighted while the inner button gets false.
        KRiPadContentPreviewPrinterButton::setHighlighted(highlighted || m_button->forceHighlighted());
        m_button->setHighlighted(highlighted);
    }
    // A printer that needs another kind of info view gets one; the view then shows the printer.
    void updateWithPrinter(const std::shared_ptr<GBPrinter> &printer) override
    {
        // This view is made to compare classes. It is destroyed on return unless its class differs
        // from the shown one, in which case release() gives it up to the button.
        std::unique_ptr<KRPrinterInfoView> suited(KRPrinterInfoView::printerInfoViewForPrinter(printer));
        KRPrinterInfoView *shown = m_button->printerInfoView();
        if (suited && (!shown || shown->metaObject() != suited->metaObject()))
            m_button->setPrinterInfoView(suited.release());
        if (KRPrinterInfoView *view = m_button->printerInfoView())
            view->updateWithPrinter(printer);
    }

    void layoutSubviews() override
    {
        KRiPadContentPreviewPrinterButton::layoutSubviews();
        m_button->setFrame(bounds());
        m_button->layoutSubviews();
    }

    platform::ui::View *hitTest(const QPointF &point) override
    {
        if (!KRiPadContentPreviewPrinterButton::hitTest(point))
            return nullptr;
        // The point is converted to the inner button's coordinates. Any result other than the
        // print button, even null, is reported as the face itself.
        platform::ui::View *hit = m_button->hitTest(point - m_button->frame().topLeft());
        return hit == m_button->printButton() ? hit : this;
    }

private:
    KRPrinterInfoButton *m_button;
};
