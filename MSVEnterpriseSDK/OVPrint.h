#pragma once

#include "OVPrintDelegate.h"
#include "OVPrintableContent.h"
#include "OVService.h"

#include "platform/Error.h"

// Prints, job fetches and their cancellation on the print queue, one at a time. The delegate is
// held until the task ends; a call with a missing argument is refused with an invalid-argument
// error and queues nothing.
class OVPrint
{
public:
    // disclaimer: 1 when the user accepted the directory's disclaimer.
    static bool print(const QList<OVPrintableContentPtr> &files, const OVServicePtr &service, qint32 disclaimer,
        const OVPrintDelegatePtr &delegate, platform::ErrorPtr *error = nullptr);
    static bool jobFetch(const OVJobPtr &job, const OVUserPtr &user, const OVPrintDelegatePtr &delegate,
        platform::ErrorPtr *error = nullptr);
    // Cancels every print and job fetch of the job (same job ID); tasks without a job are left alone.
    static void cancelPrint(const OVJobPtr &job);
};
