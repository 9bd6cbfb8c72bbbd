#pragma once

#include "KRNSObjectObserver.h"

#include <QtCore/QHash>
#include <QtCore/QList>

#include <memory>

// Observing properties of an object with a completion block instead of an observer class. The
// observed object keeps one KRNSObjectObserver per (observer, key path); the wrappers go when the
// observed object goes. Called on the thread that owns the observed object (the main thread); the
// blocks run on the thread where the change happens.
namespace NSObjectAdditions {

using Observers = QHash<QString, QList<std::shared_ptr<KRNSObjectObserver>>>;

// Observes each key path of the text ("frame:bounds" is frame and bounds). A pair that is
// already observed keeps its first block and is not registered again.
void addObserver(QObject *object, const void *observer, const QString &keyPaths, unsigned options, void *context,
    KRNSObjectObserver::Completion completion);
// Ends the observation of each key path of the text; for a pair that was not made here, the
// observer itself is removed from the platform's observation of that key path.
void removeCompletionObserver(QObject *object, const void *observer, const QString &keyPaths);
// The wrapper of the pair, or none.
std::shared_ptr<KRNSObjectObserver> KRObserverForObserver(QObject *object, const void *observer, const QString &keyPath);

// The object's wrappers by key path; none before the first observation.
const Observers *observers(QObject *object);
void setObservers(QObject *object, Observers observers);

} // namespace NSObjectAdditions
