#pragma once

#include <QtCore/QList>
#include <QtCore/QVariant>

#include <memory>

// A node with a value, a parent and ordered children. Children are held; the parent is not, so a
// subtree taken out of its parent keeps working with no parent. Nodes are shared (create()).
class KRTreeNode : public std::enable_shared_from_this<KRTreeNode>
{
public:
    using Ptr = std::shared_ptr<KRTreeNode>;

    static Ptr create(QVariant value = {});
    KRTreeNode() = default;
    explicit KRTreeNode(QVariant value) : m_value(std::move(value)) {}
    virtual ~KRTreeNode() = default;

    // A copy of the children in order.
    QList<Ptr> childNodes() const { return m_mutableChildNodes; }
    // Every current child loses its parent; the given nodes become the children, in order (missing
    // nodes, this node and its ancestors left out).
    void setChildNodes(const QList<Ptr> &nodes);
    // A missing node, one already among the children, this node or one of its ancestors is ignored.
    // A node appended here stays listed by a former parent.
    void appendNode(const Ptr &node);
    void removeNode(const Ptr &node);

    // This node followed by the whole subtree in depth-first pre-order.
    QList<Ptr> successorNodes();
    // 0 without a parent, else one more than the parent's.
    int level() const;

    const QVariant &value() const { return m_value; }
    void setValue(QVariant value) { m_value = std::move(value); }
    Ptr parentNode() const { return m_parentNode.lock(); }
    void setParentNode(const Ptr &parent) { m_parentNode = parent; }
    const QList<Ptr> &mutableChildNodes() const { return m_mutableChildNodes; }
    void setMutableChildNodes(QList<Ptr> nodes) { m_mutableChildNodes = std::move(nodes); }

private:
    bool isSelfOrAncestor(const KRTreeNode *node) const;

    QList<Ptr> m_mutableChildNodes;
    QVariant m_value;
    std::weak_ptr<KRTreeNode> m_parentNode;
};
