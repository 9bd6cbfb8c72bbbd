#pragma once

#include "documents/ImageEnhancement/Engine/CHVImageEnhancement.h"

class CHVCore;
struct CHVAlgContext;

// A stage with access to the engine core (log, timers) and the algorithm context (options, statistics).
class CEnhanceBase : public CHVImageEnhancement
{
protected:
    CEnhanceBase(CHVCore &core, CHVAlgContext &context)
        : m_core(core)
        , m_context(context)
    { }

    CHVCore &m_core;
    CHVAlgContext &m_context;
};
