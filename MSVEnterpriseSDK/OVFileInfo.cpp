/*
 * Derives the percentage on reading: with status "PARTIAL", unset progress reads 0 and 130 reads
 * 100.
 */
#include "OVFileInfo.h"

double OVFileInfo::progress() const
{
    if (m_status.isNull() || m_status.compare(QLatin1String("ACCEPTED"), Qt::CaseInsensitive) == 0)
        return 100.0;
    const double stored = m_progress.value_or(0.0);
    return stored <= 100.0 ? stored : 100.0;
}
