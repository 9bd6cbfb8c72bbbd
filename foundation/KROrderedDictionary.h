#pragma once

#include <QtCore/QHash>
#include <QtCore/QList>

// A dictionary that remembers the order in which its keys were first set. Replacing a value keeps
// the key's place; a key removed and set again goes to the end.
template <class Key, class Value>
class KROrderedDictionary
{
public:
    explicit KROrderedDictionary(qsizetype capacity = 0) { setupWithCapacity(capacity); }

    qsizetype count() const { return m_dictionary.size(); }

    // The value, or an empty value when the key has none.
    Value objectForKey(const Key &key) const { return m_dictionary.value(key); }
    bool contains(const Key &key) const { return m_dictionary.contains(key); }

    void setObject(Value value, const Key &key)
    {
        if (!m_dictionary.contains(key))
            m_keysStorage.append(key);
        m_dictionary.insert(key, std::move(value));
    }

    void removeObjectForKey(const Key &key)
    {
        m_dictionary.remove(key);
        m_keysStorage.removeAll(key);
    }

    // The keys in order.
    const QList<Key> &keyEnumerator() const { return m_keysStorage; }
    // The values in the order of their keys.
    QList<Value> allValues() const
    {
        QList<Value> values;
        values.reserve(m_keysStorage.size());
        for (const Key &key : m_keysStorage)
            values.append(m_dictionary.value(key));
        return values;
    }

    const QHash<Key, Value> &dictionary() const { return m_dictionary; }
    const QList<Key> &keysStorage() const { return m_keysStorage; }

private:
    void setupWithCapacity(qsizetype capacity)
    {
        m_dictionary.reserve(capacity);
        m_keysStorage.reserve(capacity);
    }

    QHash<Key, Value> m_dictionary;
    QList<Key> m_keysStorage;
};
