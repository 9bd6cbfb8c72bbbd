/*
 * Splits a preview toolbar into an abstract controller, the delegate it reports to, and a base
 * that stores the print button's state. State comes in through the setters, and user requests go
 * out through the base's two notify methods.
 */
#pragma once

#include "KRViewController.h"

#include <memory>

class GBPrinter;
class KRContentPreviewToolbarController;

// What the toolbar asks of its preview screen; optional.
class KRContentPreviewToolbarControllerDelegate
{
public:
    virtual ~KRContentPreviewToolbarControllerDelegate() = default;
    virtual void contentPreviewToolbarControllerRequiresPrint(KRContentPreviewToolbarController *) { }
    virtual void contentPreviewToolbarControllerRequiresPrinterSelection(KRContentPreviewToolbarController *) { }
};

// The printer choice and the print command of a preview screen; it only tells its delegate.
class KRContentPreviewToolbarController : public KRViewController
{
    Q_OBJECT

public:
    KRContentPreviewToolbarControllerDelegate *delegate() const { return m_delegate; }
    // Not owned: reset it to null before the delegate is destroyed. With null, requests are
    // dropped.
    void setDelegate(KRContentPreviewToolbarControllerDelegate *delegate) { m_delegate = delegate; }
    virtual bool isPrintEnabled() const = 0;
    virtual void setPrintEnabled(bool enabled) = 0;
    virtual QString printButtonTitle() const = 0;
    virtual void setPrintButtonTitle(const QString &title) = 0;
    // Ignores the printer by default, so a toolbar that shows none needn't override it.
    virtual void updateWithPrinter(const std::shared_ptr<GBPrinter> &printer) { Q_UNUSED(printer); }
    virtual void showInView(platform::ui::View *view) { Q_UNUSED(view); }

private:
    KRContentPreviewToolbarControllerDelegate *m_delegate = nullptr;
};

// Holds the button's state as plain values; its setters touch no view.
class KRContentPreviewToolbarControllerBase : public KRContentPreviewToolbarController
{
    Q_OBJECT

public:
    bool isPrintEnabled() const override { return m_printEnabled; }
    void setPrintEnabled(bool enabled) override { m_printEnabled = enabled; }
    QString printButtonTitle() const override { return m_printButtonTitle; }
    void setPrintButtonTitle(const QString &title) override { m_printButtonTitle = title; }

    void notifyRequiresPrint();
    void notifyRequiresPrinterSelection();

private:
    // Printing stays disabled until setPrintEnabled(true) is called.
    bool m_printEnabled = false;
    QString m_printButtonTitle;
};
