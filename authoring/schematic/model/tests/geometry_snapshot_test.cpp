// The script's snapshot in the geometry chunk: the picture its left part
// shows is written into the script's graph record when the settings ask for
// it and the bitmap-write lock is had, and comes back with the load; the
// default icon, a setting turned off and a refused lock leave the slot empty.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Qz2/QzBehavior.h"
#include "Qz2/QzStateChunk.h"
#include "model_fixture.h"
#include "schematic/model/VManager.h"
#include "schematic/model/VScript.h"
#include "win/wingdi.h"

using namespace vtest;

namespace {

constexpr std::uint32_t kScriptRecord = 0x7000000u;
constexpr std::uint32_t kPictureColour = 0x00C08040u;  // 0x00RRGGBB

// A bare script chunk of the current version: the header and the record.
QzStateChunk* BareScriptChunk(QZ_ID behavior) {
    QzStateChunk* c = CreateQzStateChunk(0x51);
    c->StartWrite();
    c->WriteIdentifier(1);
    c->WriteInt(16);
    c->WriteIdentifier(2);
    c->WriteInt(1);
    c->WriteIdentifier(kScriptRecord);
    c->WriteInt(1);
    c->WriteInt(0);
    c->WriteObjectID(behavior);
    c->WriteInt(0);
    for (float f : {0.0f, 40.0f, 150.0f, 20.0f, 200.0f}) c->WriteFloat(f);
    c->WriteBitmap(nullptr, nullptr);
    c->CloseChunk();
    return c;
}

// A picture of the snapshot's own size, of one colour.
CBitmap* Picture() {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = kScriptSnapshotWidth;
    bi.bmiHeader.biHeight = -kScriptSnapshotHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP handle = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!handle || !bits) return nullptr;
    auto* px = static_cast<std::uint32_t*>(bits);
    for (int i = 0; i < kScriptSnapshotWidth * kScriptSnapshotHeight; ++i) px[i] = kPictureColour;
    auto* b = new CBitmap;
    b->Attach(handle);
    return b;
}

// The bytes of the snapshot slot of the script's record; false when the
// chunk does not hold the record.
bool SnapshotBytes(QzStateChunk* c, std::vector<std::uint8_t>* bytes, std::uint32_t* announced) {
    if (!c) return false;
    c->StartRead();
    if (!c->SeekIdentifier(kScriptRecord)) return false;
    for (int i = 0; i < 4; ++i) c->ReadInt();    // ids, behavior, minimized
    for (int i = 0; i < 5; ++i) c->ReadFloat();  // position, starter, height
    *announced = c->ReadDword();
    void* data = nullptr;
    std::int32_t size = c->ReadBuffer(&data);
    bytes->clear();
    if (data && size > 0) bytes->assign(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
    delete[] static_cast<std::uint8_t*>(data);
    return true;
}

int theLocks = 0;
int theUnlocks = 0;
int theLockAnswer = 1;
int TakeLock() {
    ++theLocks;
    return theLockAnswer;
}
int ReleaseLock() {
    ++theUnlocks;
    return 1;
}

struct SnapshotGraph {
    SnapshotGraph() {
        m = new VManager;
        m->ClearAll(1, 0);
        m->AddGraph(&view);
        m->ResetVersionPrompt();
        s = CreateQzBehavior("Snapshot Script");
        s->UseGraph();
        s->SetInterfaceChunk(BareScriptChunk(s->GetID()));
        m->LoadBehaviorGeometry(0, 0, s->GetID(), &node);
    }
    ~SnapshotGraph() {
        m->RemoveGraph(&view);
        m->ClearAll(1, 0);
        m->Release();
        QzDestroyObject(s);
    }
    VScript* Script() const { return static_cast<VScript*>(node->GetObject()); }
    VManager* m;
    LoadView view;
    QzBehavior* s = nullptr;
    VNode* node = nullptr;
};

}  // namespace

TEST(VGeometrySnapshot, WrittenOnlyWhenShownAskedForAndLocked) {
    App app;
    struct Case {
        const char* name;
        bool picture;
        int setting;
        int lockAnswer;
        bool written;
    } cases[] = {
        {"shown, asked for, locked", true, 1, 1, true},
        {"default icon", false, 1, 1, false},
        {"setting off", true, 0, 1, false},
        {"lock refused", true, 1, 0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SnapshotGraph g;
        ASSERT_TRUE(IsVNodeKindOf(g.node, VT_SCRIPT));
        if (k.picture) g.Script()->SetSnapshot(Picture());
        theSchematicSettings.saveScriptSnapshot = k.setting;
        theLockAnswer = k.lockAnswer;
        theLocks = theUnlocks = 0;
        SetVManagerBitmapWriteLock(&TakeLock, &ReleaseLock);
        ASSERT_EQ(VManager::SaveBehaviorGeometry(g.node, nullptr, 0), 0);
        SetVManagerBitmapWriteLock(nullptr, nullptr);
        theSchematicSettings.saveScriptSnapshot = 1;

        std::vector<std::uint8_t> bytes;
        std::uint32_t announced = 0xFFFFFFFFu;
        ASSERT_TRUE(SnapshotBytes(g.s->GetInterfaceChunk(), &bytes, &announced));
        if (!k.written) {
            EXPECT_EQ(announced, 0u);
            EXPECT_TRUE(bytes.empty());
            // The lock is asked for only when there is something to write.
            EXPECT_EQ(theLocks, k.picture && k.setting ? 1 : 0);
            EXPECT_EQ(theUnlocks, 0);
            continue;
        }
        EXPECT_EQ(theLocks, 1);
        EXPECT_EQ(theUnlocks, 1);
        ASSERT_GT(bytes.size(), 54u);
        EXPECT_EQ(announced, bytes.size());
        EXPECT_EQ(bytes[0], 'B');
        EXPECT_EQ(bytes[1], 'M');
        // The picture's colour is in its pixels, blue, green, red.
        const std::uint8_t bgr[3] = {0x40, 0x80, 0xC0};
        std::uint32_t offset = 0;
        std::memcpy(&offset, &bytes[10], sizeof offset);
        ASSERT_LT(offset + 3u, bytes.size());
        EXPECT_EQ(std::memcmp(&bytes[offset], bgr, 3), 0);

        // Loaded back: the script shows the same picture.
        g.m->ClearAll(1, 0);
        ClearQzNodeMap();
        VNode* back = nullptr;
        ASSERT_EQ(g.m->LoadBehaviorGeometry(0, 0, g.s->GetID(), &back), 0);
        g.node = back;
        ASSERT_TRUE(IsVNodeKindOf(back, VT_SCRIPT));
        CBitmap* shown = g.Script()->HasSnapshot();
        ASSERT_NE(shown, nullptr);
        BITMAP info{};
        shown->GetBitmap(&info);
        EXPECT_EQ(info.bmWidth, kScriptSnapshotWidth);
        EXPECT_EQ(info.bmHeight, kScriptSnapshotHeight);
        ASSERT_NE(info.bmBits, nullptr);
        EXPECT_EQ(static_cast<const std::uint32_t*>(info.bmBits)[0] & 0xFFFFFFu, kPictureColour);
    }
}
