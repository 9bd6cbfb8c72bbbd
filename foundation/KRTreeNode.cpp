/*
 * Links and walks a tree whose parents hold their children through shared pointers, while each
 * child points back weakly. Adding nodes first climbs the parent links to refuse cycles, and the
 * depth count climbs the same links. The subtree listing goes down the child lists instead.
 */
#include "KRTreeNode.h"

KRTreeNode::Ptr KRTreeNode::create(QVariant value)
{
    return std::make_shared<KRTreeNode>(std::move(value));
}

void KRTreeNode::setChildNodes(const QList<Ptr> &nodes)
{
    // Old parent links go first: a node in both the old and the new children gets its link back in
    // the loop below.
    for (const Ptr &child : std::as_const(m_mutableChildNodes))
        child->m_parentNode.reset();
    m_mutableChildNodes.clear();
    for (const Ptr &node : nodes) {
        // The same cycle guard as appendNode.
        if (!node || isSelfOrAncestor(node.get()))
            continue;
        node->m_parentNode = weak_from_this();
        m_mutableChildNodes.append(node);
    }
}

void KRTreeNode::appendNode(const Ptr &node)
{
    // A node that is this one or above it would make the tree a cycle: never-ending walks and
    // nodes that keep each other alive.
    if (!node || m_mutableChildNodes.contains(node) || isSelfOrAncestor(node.get()))
        return;
    node->m_parentNode = weak_from_this();
    m_mutableChildNodes.append(node);
}

void KRTreeNode::removeNode(const Ptr &node)
{
    if (!node || !m_mutableChildNodes.contains(node))
        return;
    node->m_parentNode.reset();
    m_mutableChildNodes.removeAll(node);
}

QList<KRTreeNode::Ptr> KRTreeNode::successorNodes()
{
    // Throws std::bad_weak_ptr unless a shared pointer owns this node. A root with children A
    // (holding A1) and B gives root, A, A1, B.
    QList<Ptr> nodes{shared_from_this()};
    for (const Ptr &child : std::as_const(m_mutableChildNodes))
        nodes += child->successorNodes();
    return nodes;
}

int KRTreeNode::level() const
{
    int level = 0;
    for (Ptr parent = parentNode(); parent; parent = parent->parentNode())
        ++level;
    return level;
}

bool KRTreeNode::isSelfOrAncestor(const KRTreeNode *node) const
{
    if (node == this)
        return true;
    for (Ptr parent = parentNode(); parent; parent = parent->parentNode()) {
        if (parent.get() == node)
            return true;
    }
    return false;
}
