#pragma once

#include <QtCore/QString>

#include <functional>

class KRTableViewCell;

// Cells one library offers another by class name, for a library that cannot link the other.
// Answers nullptr for a class nobody registered, so the caller keeps a plain stand-in.
namespace KRTableViewCellRegistry {

using Maker = std::function<KRTableViewCell *()>;

// Registering a class again replaces its maker; an empty maker removes it.
void registerCellClass(const QString &className, Maker maker);
// A new cell of the class (owned by the caller), or nullptr.
KRTableViewCell *makeCell(const QString &className);
bool hasCellClass(const QString &className);

} // namespace KRTableViewCellRegistry
