#pragma once

#include "platform/Bundle.h"

#include <QtCore/QUrl>

// Facts of the application package read from its information dictionary.
namespace GBInfoDictionaryExtension {

QString gb_name(const platform::Bundle &bundle = platform::Bundle::main());
QString gb_infoString(const platform::Bundle &bundle = platform::Bundle::main());
QString gb_copyright(const platform::Bundle &bundle = platform::Bundle::main());
QString gb_version(const platform::Bundle &bundle = platform::Bundle::main());
// The phone icon ("CFBundleIconFile~iphone") in the phone idiom when the bundle names one, else
// "CFBundleIconFile".
QString gb_applicationIconName(const platform::Bundle &bundle = platform::Bundle::main());
// Invalid when the key is absent or its text is not a URL.
QUrl gb_additionalInfoURL(const platform::Bundle &bundle = platform::Bundle::main());
QUrl gb_privacyStatementURL(const platform::Bundle &bundle = platform::Bundle::main());

} // namespace GBInfoDictionaryExtension
