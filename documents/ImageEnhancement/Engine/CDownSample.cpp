/*
 * The hook's neutral answers: no argument is read, and GetScaledSize returns 0 without writing
 * width or height.
 */
#include "documents/ImageEnhancement/Engine/CDownSample.h"

int CDownSample::PreProcess(const CHVImage &)
{
    return 0;
}

int CDownSample::IsDownsampleable()
{
    return m_downsampleable;
}

int CDownSample::AcceptsRect(const THVRect &)
{
    return 0;
}

int CDownSample::GetScaledSize(const THVRect &, int32_t *, int32_t *)
{
    return 0;
}
