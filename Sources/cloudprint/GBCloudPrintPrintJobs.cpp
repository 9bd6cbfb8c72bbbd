/*
 * Forms the request path for one page of print jobs from the paging numbers that are set.
 */
#include "GBCloudPrintPrintJobs.h"

QString GBCloudPrintPrintJobs::entryPoint() const
{
    QStringList parts;
    if (const auto page = pageNumber())
        parts.append(QStringLiteral("Page=%1").arg(*page));
    if (const auto results = resultsPerPage())
        parts.append(QStringLiteral("ResultsPerPage=%1").arg(*results));
    const QString path = classEntryPoint();
    // Page 2 with 20 results gives "/jobs/printjobs/?Page=2&ResultsPerPage=20"; with neither set,
    // no "?" is added.
    return parts.isEmpty() ? path : path + QLatin1Char('?') + parts.join(QLatin1Char('&'));
}
