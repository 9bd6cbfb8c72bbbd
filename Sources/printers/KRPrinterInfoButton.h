#pragma once

#include "platform/ui/Button.h"

#include <QtCore/QPointer>

#include <functional>

class KRPrinterInfoView;

// A wide button showing the current printer in an info view, with a print button at its right
// edge. A tap on the print button runs the print handler; a tap anywhere else is a tap on the
// button itself.
class KRPrinterInfoButton : public platform::ui::Button
{
    Q_OBJECT

public:
    static constexpr QSizeF PrintButtonSize = QSizeF(125, 42);
    static constexpr qreal PrintButtonRightMargin = 17;
    static constexpr qreal InfoViewGap = 8;

    // A new button the caller owns.
    static KRPrinterInfoButton *printerInfoButton();

    KRPrinterInfoButton();
    ~KRPrinterInfoButton() override;

    // Made on first use.
    platform::ui::Button *printButton();
    std::function<void()> printHandler() const { return m_printHandler; }
    void setPrintHandler(std::function<void()> handler) { m_printHandler = std::move(handler); }
    bool isPrintEnabled() { return printButton()->isEnabled(); }
    void setPrintEnabled(bool enabled) { printButton()->setEnabled(enabled); }
    QString printButtonTitle() { return printButton()->titleForState(Normal); }
    void setPrintButtonTitle(const QString &title) { printButton()->setTitle(title, Normal); }

    KRPrinterInfoView *printerInfoView() const { return m_printerInfoView; }
    // The button takes the view; the one it replaces is deleted.
    void setPrinterInfoView(KRPrinterInfoView *view);

    bool forceHighlighted() const { return m_forceHighlighted; }
    // Keeps the button highlighted whatever the touches do.
    void setForceHighlighted(bool highlighted);
    void setHighlighted(bool highlighted) override;

    // The print button's action.
    void print();

    void layoutSubviews() override;
    // The info view's size, the origin kept.
    void sizeToFit();
    platform::ui::View *hitTest(const QPointF &point) override;

private:
    bool m_forceHighlighted = false;
    QPointer<KRPrinterInfoView> m_printerInfoView;
    std::function<void()> m_printHandler;
    QPointer<platform::ui::Button> m_printButton;
};
