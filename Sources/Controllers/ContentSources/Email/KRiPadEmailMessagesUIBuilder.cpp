#include "KRiPadEmailMessagesUIBuilder.h"

namespace {

// The messages screens' builder finds its tablet twin by this name.
const bool kiPadEmailMessagesUIBuilderRegistered = [] {
    KRUIBuilder::registerBuilderClass(
        QStringLiteral("KRiPadEmailMessagesUIBuilder"), [] { return std::make_shared<KRiPadEmailMessagesUIBuilder>(); });
    return true;
}();

} // namespace
