/*
 * Holds the engine's option record and changes it through setters that couple a switch with the
 * resolutions. Turning a feature on rewrites both resolutions, while turning it off leaves them
 * alone, so the feature enabled last decides them.
 */
#include "documents/ImageEnhancement/GBHVConfiguration.h"

GBHVConfiguration::GBHVConfiguration()
{
    setUpWithDefaultValues();
}

GBHVConfiguration GBHVConfiguration::defaultConfiguration()
{
    return GBHVConfiguration();
}

void GBHVConfiguration::setUpWithDefaultValues()
{
    m_initDataHV.renderResolution = 300;
    m_initDataHV.sourceResolution = 300;
    m_initDataHV.printQuality = 0;
    // This writes 300 to both resolutions again, and the disabling call after it changes only its
    // own switch, so the defaults stay at 300.
    setDenoiseEnabled(true);
    setScalingEnabled(false);
    m_initDataHV.ace = kHVOff;
    m_initDataHV.lace = kHVOff;
    m_initDataHV.freSharpening = kHVOff;
    m_initDataHV.freSmoothing = kHVOff;
    m_initDataHV.compress = false;
    m_initDataHV.completeImage = false;
    m_initDataHV.treatAsGrayscale = false;
    m_initDataHV.runRedEye = false;
    m_initDataHV.statisticsVariant = 0;
}

void GBHVConfiguration::setDenoiseEnabled(bool enabled)
{
    // The switches are 99 and -99, not booleans. Storing the bool itself would give 0 or 1, and
    // isDenoiseEnabled would read both as on.
    m_initDataHV.denoise = enabled ? kHVOn : kHVOff;
    if (enabled) {
        m_initDataHV.renderResolution = 300;
        m_initDataHV.sourceResolution = 300;
    }
}

void GBHVConfiguration::setScalingEnabled(bool enabled)
{
    m_initDataHV.resSynth = enabled ? kHVOn : kHVOff;
    if (enabled) {
        m_initDataHV.renderResolution = 300;
        m_initDataHV.sourceResolution = 72;
    }
}

QString GBHVConfiguration::description() const
{
    return QStringLiteral("GBHVConfiguration <0x%1>\n{\n\toutput resolution: %2 dpi,\n\tinput resolution: %3 "
                          "dpi,\n\tprint quality: %4,\n\tdenoise enabled: %5,\n\tscaling enabled: %6\n}")
        .arg(quintptr(this), 0, 16)
        .arg(m_initDataHV.renderResolution)
        .arg(m_initDataHV.sourceResolution)
        .arg(m_initDataHV.printQuality)
        .arg(isDenoiseEnabled() ? QStringLiteral("YES") : QStringLiteral("NO"),
            isScalingEnabled() ? QStringLiteral("YES") : QStringLiteral("NO"));
}
