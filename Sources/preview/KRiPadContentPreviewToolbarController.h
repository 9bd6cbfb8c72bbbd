#pragma once

#include "KRContentPreviewToolbarController.h"
#include "KRIPadPseudoModalViewController.h"

#include "platform/ui/GestureRecognizer.h"

#include <QtCore/QPointer>

class KRiPadContentPreviewPrinterButton;

// The tablet preview's toolbar: one printer button carrying the print part. A tap on the button
// or a pull upwards on the toolbar asks for printer selection.
class KRiPadContentPreviewToolbarController : public KRContentPreviewToolbarControllerBase,
                                              public platform::ui::GestureRecognizerDelegate,
                                              public KRPseudoModalViewControllerAdditions::Hooks
{
    Q_OBJECT

public:
    static constexpr qreal Height = 92;
    static constexpr QSizeF PrinterButtonSize = QSizeF(476, 76);

    void viewDidLoad() override;
    void layoutViews() override;

    void updateWithPrinter(const std::shared_ptr<GBPrinter> &printer) override;
    void setPrintButtonTitle(const QString &title) override;

    KRiPadContentPreviewPrinterButton *printerButton() const { return m_printerButton; }
    platform::ui::View *holderView() const;
    platform::ui::GestureRecognizer *gestureRecognizerInitiatedPrinterSelection() const
    {
        return m_gestureRecognizerInitiatedPrinterSelection;
    }
    bool isHighlighted() const;
    void setHighlighted(bool highlighted);

    // The tap on the printer button.
    void selectPrinter();
    // The pull on the toolbar: its start asks for printer selection, the rest moves the sheet.
    void pan(platform::ui::GestureRecognizer *recognizer);

    platform::ui::View *presentingViewForPseudoModalViewController() override { return holderView(); }

private:
    KRiPadContentPreviewPrinterButton *m_printerButton = nullptr;
    QPointer<platform::ui::GestureRecognizer> m_gestureRecognizerInitiatedPrinterSelection;
};
