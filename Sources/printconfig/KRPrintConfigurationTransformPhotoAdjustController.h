#pragma once

#include "KRPrintConfigurationController.h"

#include <QtCore/QObject>

#include <functional>

// One step that turns or flips the photo: on appearing it applies its transform after the one the
// photo has now, asks for a preview, and a moment later reports that it has gone, so that the same
// step can be chosen again.
class KRPrintConfigurationTransformPhotoAdjustController : public KRPrintConfigurationController
{
public:
    KRPrintConfigurationTransformPhotoAdjustController(const std::shared_ptr<GBPrintInfo> &printInfo,
        const QTransform &transform, const QString &title, const QImage &icon, const QImage &highlightedIcon);
    static std::shared_ptr<KRPrintConfigurationTransformPhotoAdjustController> create(
        const std::shared_ptr<GBPrintInfo> &printInfo, const QTransform &transform, const QString &title,
        const QImage &icon, const QImage &highlightedIcon);

    // Rotate left, rotate right, flip horizontally, flip vertically, on the print infos given in turn;
    // with the tablet's icons or the phone's.
    static QList<KRPrintConfigurationController::Ptr> makeSteps(
        const std::function<std::shared_ptr<GBPrintInfo>()> &printInfo, bool tabletIcons);
    // "Left", "Right", "Flip-V", "Flip-H", or empty for another transform.
    static QString GANRotationStringForTransform(const QTransform &transform);

    QString title() const { return m_title; }
    QImage icon() const { return m_icon; }
    QImage highlightedIcon() const { return m_highlightedIcon; }
    QTransform transform() const { return m_transform; }

    void setup() override;
    void appearAnimated(bool animated) override;

private:
    QTransform m_transform;
    QString m_title;
    QImage m_icon;
    QImage m_highlightedIcon;
    // Drops the delayed report with the step.
    QObject m_delayContext;
};
