/*
 * Gives content sources their ordering by weight and their analytics variable, and leaves observer
 * registration empty for subclasses to fill in.
 */
#include "KRContentSource.h"

#include "foundation/KRGATracker.h"

void KRContentSource::addDelegate(KRContentSourceDelegate *) { }

void KRContentSource::removeDelegate(KRContentSourceDelegate *) { }

int KRContentSource::compare(const KRContentSource &other) const
{
    const double mine = weight();
    const double theirs = other.weight();
    // Weights 1 and 2 give -1; a NaN weight gives 0.
    return mine < theirs ? -1 : (theirs < mine ? 1 : 0);
}

void KRContentSource::setupGANCustomVariables(const KRContentSource *source)
{
    if (!source)
        return;
    const QString name = source->name();
    if (!name.isNull())
        KRGATracker::setCustomVariableAtIndex(4, name);
}
