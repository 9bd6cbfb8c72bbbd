/*
 * Holds the one set of hooks, empty until filled.
 */
#include "KRPrinterCPServiceProviderBinding.h"

KRPrinterCPServiceProviderBindings &KRPrinterCPServiceProviderBindings::shared()
{
    static KRPrinterCPServiceProviderBindings bindings;
    return bindings;
}
