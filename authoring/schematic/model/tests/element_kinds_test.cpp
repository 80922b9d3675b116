// The kind questions an element answers: each must say what the kind tests
// it stands for say, for every type code an element can carry.
#include <gtest/gtest.h>

#include "schematic/model/VNode.h"
#include "schematic/model/VShapes.h"

namespace {

struct KindQuestion {
    const char* name;
    bool (VNode::*asked)() const;
    bool (*tested)(VNode*);
};

const KindQuestion kQuestions[] = {
    {"IsPin", &VNode::IsPin, [](VNode* n) { return IsVNodeKindOf(n, VT_PARAMPIN) || IsVNodeKindOf(n, VT_BEHAVIORIO); }},
    {"IsPinOrLocal", &VNode::IsPinOrLocal,
     [](VNode* n) {
         return IsVNodeKindOf(n, VT_PARAMPIN) || IsVNodeKindOf(n, VT_BEHAVIORIO) || IsVNodeKindOf(n, VT_PARAMLOCAL);
     }},
    {"CanTakeLink", &VNode::CanTakeLink,
     [](VNode* n) { return IsVNodeKindOf(n, VT_BEHAVIOR) || IsVNodeKindOf(n, VT_SCRIPT); }},
    {"IsParameterSource", &VNode::IsParameterSource,
     [](VNode* n) { return IsVNodeKindOf(n, VT_PARAMOUT) || IsVNodeKindOf(n, VT_PARAMLOCAL); }},
};

// Every code of the type range and a margin on either side.
constexpr int kFirstCode = VT_MANAGER - 2;
constexpr int kLastCode = VT_PARAMTARGET + 2;

}  // namespace

TEST(ElementKinds, QuestionsAnswerAsTheKindTestsForEveryCode) {
    for (const KindQuestion& q : kQuestions) {
        int yes = 0;
        for (int code = kFirstCode; code <= kLastCode; ++code) {
            auto* node = new VNode();
            auto* element = new VRectangle(1);
            element->SetType(code);
            node->SetObject(element);
            const bool expected = q.tested(node);
            EXPECT_EQ((node->*q.asked)(), expected) << q.name << " of code " << code;
            yes += expected ? 1 : 0;
            node->Release();
        }
        EXPECT_GT(yes, 1) << q.name << " must hold for more than one kind";
    }
}

TEST(ElementKinds, ANodeWithoutElementIsNoKind) {
    auto* node = new VNode();
    for (const KindQuestion& q : kQuestions) {
        EXPECT_FALSE((node->*q.asked)()) << q.name;
        EXPECT_FALSE(q.tested(node)) << q.name;
    }
    node->Release();
}
