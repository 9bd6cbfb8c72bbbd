/*
 * Hands out one shared instance, created on first use; its setter stores nothing, so sharing it
 * carries no state between callers.
 */
#include "GBPrintSettingsConstrains.h"

std::shared_ptr<GBPrintSettingsConstrains> GBPrintSettingsConstrains::emptyConstrains()
{
    static const std::shared_ptr<GBPrintSettingsConstrains> empty = std::make_shared<GBPrintSettingsConstrains>();
    return empty;
}
