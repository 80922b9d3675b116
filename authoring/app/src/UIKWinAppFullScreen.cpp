// The full-screen command (Alt+Enter) over the 3D layout editor.
#include "Qz2/QzEngine.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzRenderEngine.h"
#include "Wy3D/Wy3DRecords.h"
#include "host/PermanentEditors.h"
#include "app/UIKApp.h"
#include "app/UIKWinApp.h"
#include "uikit/UIKMainWindow.h"

namespace {

// Gives null for id 0, for an id the lookup does not find and for an object of another class. One
// null test is therefore enough before a caller uses the context.
QzRenderContext* RenderContextOf(QZ_ID id) {
    QzObject* o = id ? QzGetObject(id) : nullptr;
    return o && o->GetClassID() == QZCID_RENDERCONTEXT ? static_cast<QzRenderContext*>(o) : nullptr;
}

}  // namespace

void CUIKWinApp::OnToggleFullScreen() {
    CUIK3DEditorServices* layout = theCUIKApp.Get3DEditorServices();
    if (!layout || !layout->RememberFullScreenView()) return;
    const QZ_ID recorded = layout->GetFullScreenContext();
    if (!recorded) {
        // Only a playing composition goes full screen, and only in a mode
        // the author chose.
        if (layout->IsAuthoringMode() || layout->GetFullScreenMode() < 0) return;
        WyDriverDesc* driver = QzGetRenderDriverDescription(layout->GetFullScreenDriver());
        QzRenderContext* context = RenderContextOf(layout->GetFullScreenViewContext());
        const int mode = layout->GetFullScreenMode();
        // A mode equal to ModeCount is already past the end: with 3 modes only 0 to 2 pass.
        if (!driver || !context || !driver->Modes || mode >= driver->ModeCount) return;
        // Must be read before GoFullScreen, because RestoreMainWindowFromFullScreen moves the
        // frame back to exactly this rectangle.
        GetMainFrameRect(&beforeFullScreen_);
        const WyDisplayMode& m = driver->Modes[mode];
        context->GoFullScreen(m.Width, m.Height, m.BitsPerPixel, layout->GetFullScreenDriver());
        layout->SetFullScreenContext(context->GetID());
        layout->ResumeToolActions();
        return;
    }
    QzRenderContext* context = RenderContextOf(recorded);
    if (!context) {
        // The context went while it was recorded: nothing is full screen.
        layout->SetFullScreenContext(0);
        return;
    }
    if (QzGetCurrentScene()) layout->RefreshViewCameraLists();
    // The id stays recorded here, so the next command comes down this path again instead of
    // entering.
    if (layout->GetFullScreenMode() < 0) return;
    // A context that has already left full screen skips the window restore, but its record is
    // still cleared below.
    if (context->IsFullScreen()) {
        context->StopFullScreen();
        RestoreMainWindowFromFullScreen();
    }
    layout->SetFullScreenContext(0);
}

void CUIKWinApp::RestoreMainWindowFromFullScreen() {
    if (mainFrame_ && mainFrame_->GetSafeHwnd()) {
        // A minimized or maximized frame has to return to its normal state before it is given a
        // position and size.
        mainFrame_->ShowWindow(SW_RESTORE);
        const RECT& r = beforeFullScreen_;
        mainFrame_->MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    }
    if (CUIKMainWindow* window = theCUIKApp.GetMainWindow()) window->LayoutWindows(1, 1, 1, 0);
}
