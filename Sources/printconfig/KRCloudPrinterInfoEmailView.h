#pragma once

#include "Spoolcraft/PrintService/core/GBPrinter.h"
#include "platform/ui/View.h"

namespace platform::ui {
class Label;
}
class KRLabelWithCopy;

// A title over a cloud printer's e-mail address, which the user can copy.
class KRCloudPrinterInfoEmailView : public platform::ui::View
{
    Q_OBJECT

public:
    explicit KRCloudPrinterInfoEmailView(const QRectF &frame = QRectF());

    platform::ui::Label *titleLabel() const { return m_titleLabel; }
    KRLabelWithCopy *emailLabel() const { return m_emailLabel; }

    void updateWithCloudPrintPrinter(const GBPrinter::Ptr &printer);
    // Both lines with their gaps.
    qreal requiredHeight() const;
    void layoutSubviews() override;

private:
    void setupSubviews();

    platform::ui::Label *m_titleLabel = nullptr;
    KRLabelWithCopy *m_emailLabel = nullptr;
};
