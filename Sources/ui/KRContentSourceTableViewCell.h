#pragma once

#include "KRTableViewCell.h"

// The home screen's row of a content source: a title with a detail at its right, styled by the
// builder of the cell's class.
class KRContentSourceTableViewCell : public KRTableViewCell
{
    Q_OBJECT

public:
    explicit KRContentSourceTableViewCell(const QString &reuseIdentifier = QString());
    KRContentSourceTableViewCell(Style style, const QString &reuseIdentifier);

    static qreal height() { return 75; }

    qreal cellOffset() const override { return 9; }
    void setFrame(const QRectF &frame) override;
    void layoutSubviews() override;

private:
    void applyLook();
    // Phones on systems before 7 drew grouped cells narrower; these cells widen back.
    static bool usesLegacyGeometry();
};
