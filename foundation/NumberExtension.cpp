/*
 * Picks the largest unit that fits a size and puts the whole count into the localised format for
 * it, so 1536 gives 1 with the KB text.
 */
#include "NumberExtension.h"

#include "platform/Bundle.h"

namespace KRExtension {

QString fileSizeStringRepresentation(quint64 size)
{
    constexpr quint64 KB = 1024;
    constexpr quint64 MB = KB * 1024;
    constexpr quint64 GB = MB * 1024;
    const char *key = "cNumberOfBytes";
    quint64 shown = size;
    if (size >= GB) {
        key = "cNumberOfGB";
        shown = size / GB;
    } else if (size >= MB) {
        key = "cNumberOfMB";
        shown = size / MB;
    } else if (size >= KB) {
        key = "cNumberOfKB";
        shown = size / KB;
    }
    const QString format = platform::localizedString(QLatin1String(key));
    // A missing text is returned as it is, because arg() needs a place marker to fill.
    return format.isEmpty() ? format : format.arg(shown);
}

} // namespace KRExtension
