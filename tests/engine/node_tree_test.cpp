/*
 * Checks the node tree: parenting, sibling order, transforms, alpha, activity and lookup by name.
 * Nodes are built under the scene's root, and results are read back either from the nodes or from
 * the calls a NullRenderer recorded while the scene was rendered. Transforms and alpha combine
 * from parent to child, and the order of the children is also the order of drawing, so one change
 * to a parent or an index shows in several places.
 */
#include <gtest/gtest.h>

#include "engine/null_renderer.h"
#include "engine/ui/image.h"
#include "engine_test.h"

namespace engine::test {
namespace {

using NodeTreeTest = EngineTest;

// Rotations go through float sines and cosines, so 90 degrees does not give exact zeros and
// positions are compared with a small tolerance.
void expectNear(Vec2 a, Vec2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
}

std::vector<std::string> childNames(const Node& n) {
    std::vector<std::string> out;
    for (auto& c : n.children()) out.push_back(c->name());
    return out;
}

TEST_F(NodeTreeTest, SetParentKeepsOrDropsTheWorldPosition) {
    auto a = scene.root()->addChild("a");
    a->setLocalPosition(100, 50);
    a->setLocalScale(2);
    a->setLocalEulerAngles({0, 0, 90});
    auto b = scene.root()->addChild("b");
    b->setLocalPosition(10, 10);
    b->setLocalEulerAngles({0, 0, 30});

    // Keeping the world placement means the local one is recomputed against the parent's turn of
    // 90 degrees and scale of 2: the local rotation becomes -60 and the local scale 0.5, so that
    // the world still shows 30 and 1.
    b->setParent(a, true);
    EXPECT_EQ(b->parent(), a.get());
    expectNear(b->position().xy(), {10, 10});
    EXPECT_NEAR(b->worldRotationZ(), 30, 1e-4f);
    EXPECT_NEAR(b->lossyScale().x, 1, 1e-5f);

    auto c = scene.root()->addChild("c");
    c->setLocalPosition(10, 10);
    c->setParent(a, false);
    expectNear(c->localPosition().xy(), {10, 10});
    // 90 degrees turn (10,10) into (-10,10), scale 2 doubles it, then the parent's offset.
    expectNear(c->position().xy(), {80, 70});
}

// Putting a node under its own child would cut both off from the root and make walks up the
// parents endless. The call leaves the tree as it was and logs a warning.
TEST_F(NodeTreeTest, SetParentRefusesCycles) {
    auto a = scene.root()->addChild("a");
    auto b = a->addChild("b");
    a->setParent(b);
    EXPECT_EQ(a->parent(), scene.root().get());
    EXPECT_FALSE(warnings.empty());
}

TEST_F(NodeTreeTest, SiblingOrderMovesAndDrawOrderFollows) {
    auto root = scene.root();
    std::vector<std::shared_ptr<Image>> imgs;
    for (const char* n : {"a", "b", "c"}) imgs.push_back(root->addChild<Image>(n));
    imgs[2]->setAsFirstSibling();
    EXPECT_EQ(childNames(*root), (std::vector<std::string>{"c", "a", "b"}));
    // The index is the place in the finished list, after the node has left its old one: moving a
    // from c, a, b to index 2 gives c, b, a.
    imgs[0]->setSiblingIndex(2);
    EXPECT_EQ(childNames(*root), (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(imgs[0]->getSiblingIndex(), 2);
    imgs[2]->setAsLastSibling();
    EXPECT_EQ(childNames(*root), (std::vector<std::string>{"b", "a", "c"}));
    imgs[1]->setSiblingIndex(99);  // clamped
    EXPECT_EQ(childNames(*root), (std::vector<std::string>{"a", "c", "b"}));

    NullRenderer r(true);
    scene.render(r);
    std::vector<std::string> drawn;
    for (auto& call : r.calls()) drawn.push_back(call.name);
    EXPECT_EQ(drawn, (std::vector<std::string>{"a", "c", "b"}));
}

// A point in the node's own space and the same point in the world, under the node's position,
// rotation and scale.
struct Conversion {
    Vec2 position;
    float rotation;
    Vec2 scale;
    Vec2 local;
    Vec2 world;
};

// Scale applies first, then rotation, then position: (10, 0) doubled is (20, 0), turned by 90
// degrees (0, 20), and moved by (100, 0) it is (100, 20). Each case is also run backwards, so the
// inverse must cope with uneven and mirrored scales.
TEST_F(NodeTreeTest, WorldAndLocalConversionUnderScaleAndRotation) {
    // clang-format off
    const Conversion cases[] = {
        {{0, 0}, 0, {1, 1}, {5, 7}, {5, 7}},
        {{100, -20}, 0, {1, 1}, {5, 7}, {105, -13}},
        {{0, 0}, 0, {2, 3}, {5, 7}, {10, 21}},
        {{0, 0}, 90, {1, 1}, {5, 0}, {0, 5}},
        {{0, 0}, 180, {1, 1}, {5, 7}, {-5, -7}},
        {{100, 0}, 90, {2, 2}, {10, 0}, {100, 20}},
        {{0, 0}, 0, {-1, 1}, {5, 7}, {-5, 7}},
    };
    // clang-format on
    for (const auto& c : cases) {
        auto n = scene.root()->addChild("n");
        n->setLocalPosition(c.position.x, c.position.y);
        n->setLocalEulerAngles({0, 0, c.rotation});
        n->setLocalScale({c.scale.x, c.scale.y, 1});
        expectNear(n->localToWorld(c.local), c.world);
        expectNear(n->worldToLocal(c.world), c.local);
        // No frame runs in this loop, so a deferred destroy would leave the nodes of all earlier
        // cases in the tree.
        n->destroyImmediate();
    }
}

// The setter must undo every ancestor, not just the direct parent: here b only scales, while the
// offset and the turn come from a.
TEST_F(NodeTreeTest, NestedConversionAndWorldPositionSetter) {
    auto a = scene.root()->addChild("a");
    a->setLocalPosition(50, 0);
    a->setLocalEulerAngles({0, 0, 90});
    auto b = a->addChild("b");
    b->setLocalScale(0.5f);
    auto c = b->addChild("c");
    c->setPosition(Vec3{0, 0, 0});
    expectNear(c->position().xy(), {0, 0});
    expectNear(c->localPosition().xy(), {0, 100});  // (-50,0) undone by 90 degrees and half scale
}

// worldAlpha multiplies the nodes' alphas, 0.5 * 0.5 = 0.25, and leaves the image's colour out.
// The colour's own 0.8 comes in only when drawing, which gives 0.2.
TEST_F(NodeTreeTest, AlphaMultipliesDownTheTree) {
    auto a = scene.root()->addChild("a");
    a->setAlpha(0.5f);
    auto img = a->addChild<Image>("img");
    img->setAlpha(0.5f);
    img->setColor({1, 0, 0, 0.8f});
    EXPECT_FLOAT_EQ(img->worldAlpha(), 0.25f);
    NullRenderer r(true);
    scene.render(r);
    ASSERT_NE(r.find("img"), nullptr);
    EXPECT_FLOAT_EQ(r.find("img")->image.color.a, 0.2f);

    // At zero the image is not drawn transparent but left out of the calls altogether.
    a->setAlpha(0);
    scene.render(r);
    EXPECT_EQ(r.find("img"), nullptr);
}

TEST_F(NodeTreeTest, InactiveSubtreesAreNeitherUpdatedNorDrawnNorHit) {
    auto holder = scene.root()->addChild("holder");
    auto probe = holder->addChild<Probe>("probe", nullptr);
    auto img = holder->addChild<Image>("img");
    img->setSize(200, 200);
    frames(1);
    EXPECT_EQ(probe->updates, 1);
    // The middle of the screen is the world origin, where the 200 by 200 image lies.
    EXPECT_EQ(scene.eventSystem().hitTest({640, 360}), img);

    holder->setActive(false);
    // Switching off the parent leaves the child's own flag alone, so the child comes back in its
    // old state when the parent does.
    EXPECT_TRUE(probe->activeSelf());
    EXPECT_FALSE(probe->activeInHierarchy());
    frames(3);
    EXPECT_EQ(probe->updates, 1);
    EXPECT_EQ(scene.eventSystem().hitTest({640, 360}), nullptr);
    NullRenderer r(true);
    scene.render(r);
    EXPECT_EQ(r.find("img"), nullptr);
}

// A path is followed one level for each name, and a missing link gives null. findChild looks only
// at direct children, while findDescendant searches deeper.
TEST_F(NodeTreeTest, FindByNameAndPath) {
    auto a = scene.root()->addChild("a");
    auto b = a->addChild("b");
    auto c = b->addChild<Image>("c");
    EXPECT_EQ(scene.root()->find("a/b/c"), c);
    EXPECT_EQ(scene.root()->find<Image>("a/b/c"), c);
    EXPECT_EQ(scene.root()->find("a/x/c"), nullptr);
    EXPECT_EQ(a->findChild("c"), nullptr);
    EXPECT_EQ(a->findDescendant("c"), c);
    EXPECT_TRUE(c->isChildOf(a.get()));
    EXPECT_TRUE(c->isInScene());
    auto loose = Node::create("loose");
    EXPECT_FALSE(loose->isInScene());
}

// The panel's pivot (0, 0) puts its rectangle at (0, 0) to (300, 200) in its own space. The inner
// node has a different pivot, so its corners are compared in the world, where both must agree.
TEST_F(NodeTreeTest, FillParentCoversTheParentRectangle) {
    auto panel = scene.root()->addChild("panel");
    panel->setSize(300, 200);
    panel->setPivot({0, 0});
    auto inner = panel->addChild("inner");
    inner->fillParent();
    Rect r = inner->localRect();
    Vec2 min = inner->localToWorld({r.x, r.y}), max = inner->localToWorld({r.x + r.w, r.y + r.h});
    expectNear(min, panel->localToWorld({0, 0}));
    expectNear(max, panel->localToWorld({300, 200}));
}

}  // namespace
}  // namespace engine::test
