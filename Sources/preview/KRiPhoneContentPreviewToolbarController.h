/*
 * Declares the toolbar controller that stacks two buttons in a band of constant height and lets
 * callers compute the band's frame without an instance.
 */
#pragma once

#include "KRContentPreviewToolbarController.h"

class KRPrinterSelectionButton;

namespace platform::ui {
class Button;
} // namespace platform::ui

// The phone preview's bottom band: the printer button above the print button.
class KRiPhoneContentPreviewToolbarController : public KRContentPreviewToolbarControllerBase
{
    Q_OBJECT

public:
    // The vertical layout in the source file adds up to this: 7 + 57 + 7 + 45 + 16 = 132. Changing
    // it alters the height of the printer button, while the print button keeps its fixed offset.
    static constexpr qreal Height = 132;

    static QRectF frameInView(const platform::ui::View *view);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void layoutViews() override;

    void showInView(platform::ui::View *view) override;
    void updateWithPrinter(const std::shared_ptr<GBPrinter> &printer) override;
    void setPrintButtonTitle(const QString &title) override;

    KRPrinterSelectionButton *selectPrinterButton() const { return m_selectPrinterButton; }
    platform::ui::Button *printButton() const { return m_printButton; }
    platform::ui::View *separatorView() const { return m_separatorView; }

private:
    void setupSelectPrinterButton();
    void setupPrintButton();

    // These three stay null until viewDidLoad() has run. They are plain pointers to views added
    // under the band, so they must not be used after those views are destroyed.
    KRPrinterSelectionButton *m_selectPrinterButton = nullptr;
    platform::ui::Button *m_printButton = nullptr;
    platform::ui::View *m_separatorView = nullptr;
};
