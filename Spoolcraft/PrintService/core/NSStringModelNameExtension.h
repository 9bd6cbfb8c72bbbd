#pragma once

#include <QtCore/QString>

// Tests on a make-and-model name for the maker's laser printers.
namespace NSStringModelNameExtension {

// The laser brand word ("Corin", or "Cn"), in any case, anywhere in the name.
bool isCorinDeviceModelName(const QString &name);
// A laser name that also has "Color"/"color", or a capital C, another capital and a digit.
bool isColorCorinDeviceModelName(const QString &name);
// A laser name whose model number after the brand word ends in "d" or "x" (a duplexer).
bool isCorinDeviceWithDuplexModelName(const QString &name);

} // namespace NSStringModelNameExtension
