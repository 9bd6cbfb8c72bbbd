#pragma once

#include <QtCore/QtGlobal>

class GBPrintInfo;
class TRAKPrintContext;

// What a print context asks of the processor that renders one job's pages (filled by the raster
// job processor). Page indexes start at 0.
class TRAKJobProcessing
{
public:
    virtual ~TRAKJobProcessing() = default;
    // The job's own print info: never one shared with the settings screens.
    virtual const GBPrintInfo &printInfo() const = 0;
    virtual int numberOfPages() const = 0;
    virtual bool isPageSelected(int page) const = 0;
    virtual bool isCancelled() const = 0;
    // From another thread: rendering stops at the next row.
    virtual void cancel() = 0;
    virtual quint64 printedPagesCount() const = 0;

    virtual bool beginWithContext(TRAKPrintContext *context) = 0;
    virtual bool printEmptyPageForContext(TRAKPrintContext *context) = 0;
    virtual bool beginPage(int page, TRAKPrintContext *context) = 0;
    virtual bool processPage(int page, TRAKPrintContext *context) = 0;
    virtual bool finishPage(int page, TRAKPrintContext *context) = 0;
    virtual bool finishWithContext(TRAKPrintContext *context) = 0;
};
