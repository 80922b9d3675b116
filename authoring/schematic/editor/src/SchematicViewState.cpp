// The view state chunk: one per view in the schematic editor's interface
// data, holding the script windows' origins and the debugging tools'
// breakpoints.
#include "Qz2/QzInterfaceObjectManager.h"
#include "Qz2/QzStateChunk.h"
#include "schematic/VManager.h"
#include "schematiceditor/UIKSchematicView.h"
#include "schematiceditor/UIKVectorWindow.h"

namespace {
// Saves and restores a schematic view's state as one chunk in a manager's chunk list. The manager
// overloads create or find the chunk, and the chunk overloads write or read its contents. The
// layout is the view mark, an origins part with a count and that many x, y pairs, then a debug
// part handed to the debugging tools. The reader seeks the marks in the order the writer puts them
// down. Both pairs of methods return 0 on every path, so the result tells a caller nothing.
constexpr std::uint32_t kViewStateMark = 0x123;
constexpr std::uint32_t kWindowOrigins = 0x124;
constexpr std::uint32_t kDebugPart = 0x125;
}  // namespace

int CUIKSchematicView::WriteViewState(QzInterfaceObjectManager* manager) {
    if (!manager) return 0;
    QzStateChunk* chunk = CreateQzStateChunk(QZ_CLASSID(1));
    if (!chunk) return 0;
    chunk->StartWrite();
    WriteViewState(chunk);
    chunk->CloseChunk();
    manager->AddStateChunk(chunk);
    return 0;
}

int CUIKSchematicView::WriteViewState(QzStateChunk* chunk) {
    if (!chunk) return 0;
    std::int32_t n = 0;
    for (int i = 0; i < vectorWindows_.GetCount(); ++i) {
        auto* v = static_cast<CUIKVectorWindow*>(vectorWindows_.GetAt(i));
        // The count goes out before the pairs, so this test must match the one in the second loop:
        // two matching windows give n = 2 and four floats.
        if (v && v->GetMode() == 1 && v->GetManager()) ++n;
    }
    chunk->WriteIdentifier(kViewStateMark);
    chunk->WriteIdentifier(kWindowOrigins);
    chunk->WriteInt(n);
    for (int i = 0; i < vectorWindows_.GetCount(); ++i) {
        auto* v = static_cast<CUIKVectorWindow*>(vectorWindows_.GetAt(i));
        if (!v || v->GetMode() != 1 || !v->GetManager()) continue;
        VPointF origin = v->GetManager()->GetOrigin(v);
        chunk->WriteFloat(origin.x);
        chunk->WriteFloat(origin.y);
    }
    chunk->WriteIdentifier(kDebugPart);
    if (debuggingTools_) debuggingTools_->SaveBreakpoints(chunk);
    return 0;
}

int CUIKSchematicView::ReadViewState(QzInterfaceObjectManager* manager) {
    if (!manager || manager->GetChunkCount() <= 0) return 0;
    QzStateChunk* chunk = nullptr;
    bool found = false;
    for (int i = 0; i < manager->GetChunkCount() && !found; ++i) {
        chunk = manager->GetChunk(i);
        if (!chunk) continue;
        chunk->StartRead();
        // The loop ends at the first chunk with the mark, so chunk is not null whenever found is
        // true.
        found = chunk->SeekIdentifier(kViewStateMark) != 0;
    }
    if (found) ReadViewState(chunk);
    // This and the redraw also run when no chunk has the mark, but not when the manager is null or
    // empty.
    RestackScripts(nullptr);
    if (vectorWindow_) vectorWindow_->Draw(nullptr, true, nullptr, false);
    return 0;
}

int CUIKSchematicView::ReadViewState(QzStateChunk* chunk) {
    if (!chunk) return 0;
    chunk->StartRead();
    if (!chunk->SeekIdentifier(kViewStateMark)) return 0;
    if (chunk->SeekIdentifier(kWindowOrigins)) {
        int n = chunk->ReadInt();
        // A count the chunk cannot hold reads nothing.
        if (n > 0 && !chunk->CheckCount(n, 2)) n = 0;
        CUIKVectorWindow* window = FindWindowByMode(1);
        for (int i = 0; i < n; ++i) {
            VPointF origin;
            origin.x = chunk->ReadFloat();
            origin.y = chunk->ReadFloat();
            if (window && window->GetManager()) window->ScrollTo(&origin, false, true);
        }
    }
    if (chunk->SeekIdentifier(kDebugPart) && debuggingTools_) debuggingTools_->LoadBreakpoints(chunk);
    return 0;
}
