#pragma once

#include "documents/ImageEnhancement/Engine/HalvardTypes.h"

#include <QtCore/QString>

// The image-enhancement engine's options. Every configuration starts from the defaults: denoise on,
// scaling off, 300 dpi in and out.
class GBHVConfiguration
{
public:
    GBHVConfiguration();
    static GBHVConfiguration defaultConfiguration();

    void setUpWithDefaultValues();

    // Enabling denoise also sets both resolutions to 300 dpi.
    void setDenoiseEnabled(bool enabled);
    bool isDenoiseEnabled() const { return m_initDataHV.denoise != kHVOff; }
    // Enabling scaling also sets 300 dpi out and 72 dpi in.
    void setScalingEnabled(bool enabled);
    bool isScalingEnabled() const { return m_initDataHV.resSynth != kHVOff; }

    THVInitData *initData() { return &m_initDataHV; }
    const THVInitData *initData() const { return &m_initDataHV; }

    QString description() const;

private:
    THVInitData m_initDataHV;
};
