// A script's snapshot goes into its graph chunk under the application's
// bitmap-write lock, which the schematic editor gives the graph model: while
// another writer holds the lock the slot stays empty, and once it is free
// the picture is written.
#include <cstdint>

#include "Qz2/QzStateChunk.h"
#include "SchematicFixture.h"
#include "host/PreviewBitmaps.h"
#include "win/wingdi.h"

namespace {

using Snapshot = stest::Schematic;

// The size announced in the snapshot slot of the script's graph record.
std::uint32_t SnapshotSize(QzStateChunk* c) {
    if (!c) return 0xFFFFFFFFu;
    c->StartRead();
    if (!c->SeekIdentifier(0x7000000u)) return 0xFFFFFFFFu;
    for (int i = 0; i < 4; ++i) c->ReadInt();    // ids, behavior, minimized
    for (int i = 0; i < 5; ++i) c->ReadFloat();  // position, starter, height
    return c->ReadDword();
}

TEST_F(Snapshot, WrittenOnlyWhileTheApplicationsBitmapLockIsFree) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = kScriptSnapshotWidth;
    bi.bmiHeader.biHeight = -kScriptSnapshotHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP handle = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(handle && bits);
    auto* picture = new CBitmap;
    picture->Attach(handle);
    static_cast<VScript*>(scriptNode->GetObject())->SetSnapshot(picture);

    ASSERT_TRUE(LockBitmapWrite());
    ASSERT_EQ(VManager::SaveBehaviorGeometry(scriptNode, nullptr, 0), 0);
    EXPECT_EQ(SnapshotSize(script->GetInterfaceChunk()), 0u) << "held by another writer";
    UnlockBitmapWrite();
    ASSERT_EQ(VManager::SaveBehaviorGeometry(scriptNode, nullptr, 0), 0);
    const std::uint32_t written = SnapshotSize(script->GetInterfaceChunk());
    EXPECT_GT(written, 0u);
    EXPECT_LT(written, 0xFFFFFFFFu);
    EXPECT_TRUE(LockBitmapWrite()) << "given back after the write";
    UnlockBitmapWrite();
}

}  // namespace
