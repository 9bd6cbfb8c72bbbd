/*
 * Abstract view of a mailbox in a tree, giving its name, depth, child boxes and messages;
 * KREmailBoxBase supplies much of the behaviour.
 */
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <limits>
#include <memory>

class KREmailBox;
class KREmailMessage;
using KREmailBoxPtr = std::shared_ptr<KREmailBox>;

// A mailbox as the screens see it.
class KREmailBox
{
public:
    // "Not fetched yet" for counts and positions.
    static constexpr quint64 NotFound = quint64(std::numeric_limits<qint64>::max());

    virtual ~KREmailBox() = default;
    virtual QString humanReadableName() const = 0;
    // Depth in the tree, counted from 0 for a top-level box.
    virtual int level() const = 0;
    virtual bool isCanBeSelected() const = 0;
    virtual QList<KREmailBoxPtr> childEmailBoxes() const = 0;
    // The box itself first, then everything below it, depth first.
    virtual QList<KREmailBoxPtr> successors() const = 0;
    virtual quint64 numberOfMessages() const = 0;
    virtual QList<std::shared_ptr<KREmailMessage>> emailMessages() const = 0;
    virtual QString emailBoxID() const = 0;
    virtual void removeAllEmailMessages() = 0;
};
