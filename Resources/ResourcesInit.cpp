#include "ResourcesInit.h"

#include <QtCore/QDir>

void orvioResourcesInitialize()
{
    // The resource object registers itself when the library loads; referencing this
    // function keeps the library linked in by every executable that uses the bundle.
    static const bool ready = QDir(QStringLiteral(":/Resources")).exists();
    (void)ready;
}
