/*
 * Checks how tree nodes link up: appending and removing keep the parent link, the level and the
 * pre-order walk in step. The walk is compared through the nodes' string values, so the expected
 * lists read as node names.
 */
#include "foundation/KRTreeNode.h"

#include <gtest/gtest.h>

namespace {

QStringList namesTreeNode(const QList<KRTreeNode::Ptr> &nodes)
{
    QStringList result;
    for (const auto &node : nodes)
        result << node->value().toString();
    return result;
}

} // namespace

TEST(KRTreeNode, SuccessorsAreThePreOrderWalkAndLevelsCountParents)
{
    auto root = KRTreeNode::create("root");
    auto a = KRTreeNode::create("A"), a1 = KRTreeNode::create("A1"), b = KRTreeNode::create("B");
    root->appendNode(a);
    root->appendNode(b);
    a->appendNode(a1);
    root->appendNode(a); // already a child
    root->appendNode(nullptr);
    EXPECT_EQ(namesTreeNode(root->successorNodes()), QStringList({"root", "A", "A1", "B"}));
    EXPECT_EQ(namesTreeNode(a1->successorNodes()), QStringList({"A1"}));
    EXPECT_EQ(a1->level(), 2);
    EXPECT_EQ(root->level(), 0);
    EXPECT_EQ(a1->parentNode(), a);

    // Removing A detaches its whole subtree: A1 stays under A, so its level falls from 2 to 1.
    root->removeNode(a);
    EXPECT_EQ(a->parentNode(), nullptr);
    EXPECT_EQ(a1->level(), 1);
    root->removeNode(a1); // not a child: nothing
    EXPECT_EQ(a1->parentNode(), a);
}

TEST(KRTreeNode, SettingChildrenReplacesThemAndCyclesAreRefused)
{
    auto root = KRTreeNode::create("root");
    auto a = KRTreeNode::create("A"), b = KRTreeNode::create("B");
    root->setChildNodes({a, b});
    EXPECT_EQ(b->parentNode(), root);
    root->setChildNodes({});
    EXPECT_TRUE(root->childNodes().isEmpty());
    EXPECT_EQ(a->parentNode(), nullptr);

    root->appendNode(a);
    // Either link would close a loop and leave the walk from the root without an end, so both
    // appends must do nothing.
    a->appendNode(root); // its own ancestor
    a->appendNode(a);
    EXPECT_TRUE(a->childNodes().isEmpty());
    EXPECT_EQ(namesTreeNode(root->successorNodes()), QStringList({"root", "A"}));

    // The parent is not held: a child outlives it and then has none.
    auto parent = KRTreeNode::create("P");
    // B was released by the earlier setChildNodes({}), so it is free to take a new parent here.
    parent->appendNode(b);
    parent.reset();
    EXPECT_EQ(b->parentNode(), nullptr);
    EXPECT_EQ(b->level(), 0);
}
