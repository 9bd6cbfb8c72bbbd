#pragma once

namespace trak {

// Registers the kit's printer families, once, in the fixed order of the family table: the proxy
// list puts each new proxy at its head, so the order decides which family a model name shared by
// two lists selects. Each proxy is a function-local static of PrinterFamilies.cpp, constructed here
// explicitly rather than by static initialisation, whose order across files is unspecified.
class PrinterFamilies
{
public:
    static void EnsureRegistered();
};

} // namespace trak
