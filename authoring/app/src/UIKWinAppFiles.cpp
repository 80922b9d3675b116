// The composition's file commands: clear, open, save, export, import and
// merge, with the application's own data (preview bitmaps, the current
// scene, the editors' blocks) travelling inside the file as interface
// objects.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "sys/files.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzErrors.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzInterfaceObjectManager.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzPlace.h"
#include "Qz2/QzPlugin.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzStateChunk.h"
#include "host/GlobalHelpers.h"
#include "host/PermanentEditors.h"
#include "host/PreviewBitmaps.h"
#include "host/ProgressDialog.h"
#include "host/SaveObjectFile.h"
#include "app/UIKApp.h"
#include "app/UIKWinApp.h"
#include "host/LoadFileChecked.h"
#include "host/Notifications.h"
#include "mfc/afxdlgs.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKEditor.h"
#include "uikit/UIKMainWindow.h"
#include "uikit/UIKNotification.h"
#include "uikit/UIKStatusBar.h"

namespace {

// These two GUIDs are written into saved files to tell the application's own interface objects
// from those of the editors. If one is changed, existing files no longer match it and the load
// treats their object as an editor's data.
constexpr QzGUID kPreviewGuid{0x5D567DF5u, 0x46CE6366u};
constexpr QzGUID kCurrentSceneGuid{0x31503D7Au, 0x06F7771Du};
constexpr const char* kCompositionFilter = "Zelk Files (*.qcp)|*.qcp||";

// The drive and folder of a path, with its last separator.
CString FolderOf(const CString& path) {
    // Ends as the index of the last separator of either kind: "C:\work\a.qcp" gives "C:\work\",
    // and a bare "a.qcp" leaves -1 and gives an empty string.
    int cut = -1;
    for (int i = 0; i < path.GetLength(); ++i)
        if (path[i] == '\\' || path[i] == '/') cut = i;
    return cut >= 0 ? path.Left(cut + 1) : CString();
}

// The file name with its extension.
CString LeafOf(const CString& path) {
    // The cut falls where FolderOf ends, so the folder and the leaf joined always give the path
    // back.
    CString folder = FolderOf(path);
    return path.Mid(folder.GetLength());
}

// The title the shell shows for a file: its name without the folder.
CString TitleOf(const CString& path) {
    char title[512] = {};
    // GetFileTitle returns 0 on success. On any other result the whole file name, extension
    // included, serves as the title.
    if (::GetFileTitle(path, title, static_cast<WORD>(sizeof(title))) == 0) return CString(title);
    return LeafOf(path);
}

CString ExtensionOf(const CString& path) {
    // Only the leaf is searched, so a dot in a folder name does not count: "C:\v1.2\scene" has no
    // extension, while "a.b.qcp" gives ".qcp" with its dot.
    CString leaf = LeafOf(path);
    int dot = leaf.ReverseFind('.');
    return dot >= 0 ? leaf.Mid(dot) : CString();
}

void RedrawMainWindowNow() {
    if (CWnd* frame = theApp.GetMainFrame(); frame && frame->GetSafeHwnd())
        frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void LayoutMenuBar() {
    if (CUIKMainWindow* window = theCUIKApp.GetMainWindow()) window->LayoutWindows(0, 0, 1, 0);
}

// Notifications carry their data as a pointer, so an object's id travels in the pointer's value. A
// receiver converts it back to an id and must not dereference it.
void* AsData(QZ_ID id) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)); }

// A progress dialog of the running file operation, reachable by the engine's
// save-progress message while it lives.
class FileProgress {
public:
    // The dialog is registered with the application first and unregistered before it closes, so a
    // progress message does not reach a dialog that is going away. There is one registration at a
    // time: a second FileProgress inside the first would leave the outer one unregistered.
    explicit FileProgress(const char* text) : dialog_(nullptr) {
        theApp.SetLoadProgressDialog(&dialog_);
        dialog_.Open();
        dialog_.SetText(text);
    }
    ~FileProgress() {
        theApp.SetLoadProgressDialog(nullptr);
        dialog_.Close();
    }
    // The application holds the address of this object's dialog, so a copy would not be the dialog
    // that gets the messages.
    FileProgress(const FileProgress&) = delete;
    FileProgress& operator=(const FileProgress&) = delete;

private:
    ProgressDialog dialog_;
};

// The one chunk of the current-scene object: identifier 2 alone, then 1 and
// the scene's id.
void WriteCurrentScene(QzInterfaceObjectManager* object) {
    QzLevel* level = QzGetCurrentLevel();
    QzScene* scene = level ? level->GetCurrentScene() : nullptr;
    QzStateChunk* chunk = CreateQzStateChunk(1);
    // Without a chunk the object is saved empty, which ReadCurrentScene reads as 0, the same as
    // having no current scene.
    if (!chunk) return;
    chunk->StartWrite();
    chunk->WriteIdentifier(2);
    chunk->WriteIdentifier(1);
    chunk->WriteObjectID(scene ? scene->GetID() : 0);
    chunk->CloseChunk();
    object->AddStateChunk(chunk);
}

// Looks at the first chunk only and seeks identifier 1, where WriteCurrentScene puts the id. A
// null object, one without chunks and a chunk without that identifier all give 0, and
// LoadComposition then launches the level's own scene.
QZ_ID ReadCurrentScene(QzInterfaceObjectManager* object) {
    QzStateChunk* chunk = object && object->GetChunkCount() > 0 ? object->GetChunk(0) : nullptr;
    if (!chunk) return 0;
    chunk->StartRead();
    return chunk->SeekIdentifier(1) ? chunk->ReadObjectID() : 0;
}

// Gives null for a null object as well as for one of another class, so the loops over loaded
// arrays use it as both test and cast.
QzInterfaceObjectManager* AsInterfaceObject(QzObject* object) {
    return object && QzIsChildClassOf(object, QZCID_INTERFACEOBJECTMANAGER)
               ? dynamic_cast<QzInterfaceObjectManager*>(object)
               : nullptr;
}

// How many objects a save of the array's engine objects (its interface
// objects left out) would write.
int SavedObjectCount(QzObjectArray* array) {
    QzObjectArray engineObjects;
    for (int i = 0; i < array->GetCount(); ++i)
        if (QzObject* object = array->PositionFind(i); object && !AsInterfaceObject(object))
            engineObjects.InsertRear(object);
    QzObjectArray listed;
    // The flags are those the save itself uses. Load and save both count through this function,
    // which is what makes objectsRead_ comparable with the count of a later save.
    QzListSavedObjects(&engineObjects, kSaveAllFlags, &listed);
    return listed.GetCount();
}

// A file without a level (objects saved on their own) opens with its
// objects in the level made for it, so that the level shows them and its
// save writes them. The objects and places join the level's scene together,
// each visited once however many groups or targets lead to it, and without
// a notice each: the editors take them all from the notice that the
// composition is loaded, as they take those of a file that brings its level
// (a notice each as well named every object twice, and the 3D layout looked
// each group and camera up in its lists).
void AdoptLoadedObjects(QzLevel* level, QzObjectArray* array) {
    std::vector<QzObject*> members;
    for (int i = 0; i < array->GetCount(); ++i) {
        QzObject* object = array->PositionFind(i);
        // The new level is not in the array yet when LoadComposition calls this. Interface objects
        // are left out because they are read and deleted later in the load.
        if (!object || object == level || AsInterfaceObject(object) || object->GetClassID() == QZCID_LEVEL) continue;
        if (QzIsChildClassOf(object, QZCID_SCENE)) {
            level->AddScene(static_cast<QzScene*>(object));
        } else if (QzIsChildClassOf(object, QZCID_BEHAVIOR)) {
            // A script travels with its owner; one without becomes the
            // level's where it fits.
            auto* script = static_cast<QzBehavior*>(object);
            if (!script->GetOwner()) level->AddScript(script);
        } else {
            members.push_back(object);
        }
    }
    // The mode found here is put back afterwards rather than a fixed value, so a caller that had
    // already switched it off keeps it off.
    const int interfaceMode = QzGetInterfaceMode();
    QzSetInterfaceMode(0);
    level->AddObjectsAndPlaces(members.data(), static_cast<int>(members.size()));
    QzSetInterfaceMode(interfaceMode);
}

// Runs a file dialog; the chosen path, or empty on cancel.
CString AskFile(BOOL open, const char* defExt, const char* fileName, const char* filter, const char* folder,
                const char* title = nullptr) {
    CFileDialog dialog(open, defExt, fileName, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, theApp.GetMainFrame());
    if (folder) dialog.m_ofn.lpstrInitialDir = folder;
    if (title) dialog.m_ofn.lpstrTitle = title;
    if (dialog.DoModal() != IDOK) return CString();
    return dialog.GetPathName();
}

}  // namespace

// ---------------------------------------------------------------- clearing

void CUIKApp::ClearAll() {
    theClipBoard.Clear(1);
    Reset();
    SetPlayButtonCheck(FALSE);
    // Receivers get this notice while the old objects still exist and the next one after the
    // engine has dropped them, so pointers into the composition have to be let go here.
    SendUINotification(UINotify::ClearBegin, nullptr, nullptr);
    if (engineInitialized_) QzClearAll();
    SendUINotification(UINotify::ClearEnd, nullptr, nullptr);
    DeleteAllPreviewBitmaps();
    LoadPreferences();
}

void CUIKWinApp::OnClearAll() {
    SetPlayButtonCheck(FALSE);
    QzPause();
    // A refusal here leaves the composition in place, though playback has already been paused.
    if (!theCUIKApp.AskSaveModifiedLevel()) return;
    theCUIKApp.ClearAll();
    theCUIKApp.ResetLevel("Default Level");
    // The flag and the name are set once the new level is in place: it starts out unmodified, and
    // with no file name the next save asks for one.
    theCUIKApp.SetLevelModified(0);
    theCUIKApp.SetCompositionFileName("");
    // No file stands behind the new level. At 0 the comparison in SaveComposition cannot find a
    // loss.
    objectsRead_ = 0;
    LayoutMenuBar();
    SendUINotification(UINotify::CompositionLoaded, nullptr, nullptr);
    // The new level's scene is the current one now: the views naming the
    // current scene follow.
    SendUINotification(UINotify::CurrentSceneChanged, nullptr, nullptr);
}

// ---------------------------------------------------------------- opening

void CUIKWinApp::OnLoadComposition() {
    SetPaused(1);
    if (!theCUIKApp.AskSaveModifiedLevel()) return;
    CString path = AskFile(TRUE, "qcp", nullptr, kCompositionFilter, theCUIKApp.GetLevelDirectory());
    if (path.IsEmpty()) return;
    // A name typed into the dialog can carry any extension, so the filter alone does not settle
    // it. The comparison ignores case, so ".QCP" passes.
    if (ExtensionOf(path).CompareNoCase(".qcp") != 0) {
        UIMessageBox("This file is not a Zelk File", nullptr, MB_OK);
        return;
    }
    // Set before the file is checked, so the next dialog starts in this folder even when the file
    // is refused.
    theCUIKApp.SetLevelDirectory(FolderOf(path));
    // A file the engine cannot read would leave nothing of the open
    // composition once cleared: it is refused first, the composition kept.
    // Where a save cut short is why (the file is one of the names of a file
    // a save was writing), the refusal says so, and which save ends it.
    if (const char* why = nullptr; QzCheckFile(path, &why) != QZ_OK) {
        // This stays empty when there is nothing to tell about an interrupted save, and the
        // message box then shows the reason alone.
        std::string left;
        QzTellSaveLeftovers(path, &left);
        PrintStatus(CString(why) + " : " + path, 1);
        UIMessageBox(left.empty() ? CString(why) : CString(why) + "\n\n" + left.c_str(), nullptr, MB_OK);
        return;
    }
    RedrawMainWindowNow();
    theCUIKApp.ClearAll();
    LoadComposition(path);
}

// Does not clear the open composition: OnLoadComposition and the start-up call ClearAll first. The
// order is read, make the level current, announce it, launch its scene, then hand the interface
// objects to the editors. Returns 1 when the file was read and 0 otherwise.
int CUIKWinApp::LoadComposition(CString path) {
    QzObjectArray* array = CreateQzObjectArray();
    if (!array) return 0;
    CWaitCursor wait;
    PrintStatus(CString("Loading File : ") + path, 0);
    // Reset before the read and looked at after it, to choose between the two closing messages.
    // The quiet flag below is raised only for the read and is lowered on the failure path and the
    // success path alike.
    theStatusErrorFlag = 0;
    theStatusQuietFlag = 1;
    QZERROR result = 0;
    {
        // The inner block ends the stopwatch and closes the progress dialog before the result is
        // looked at.
        Stopwatch watch("#### QzLoad Time ");
        FileProgress progress("Loading File");
        result = LoadFileChecked(path, kFileLoaderReaderName, array, 2);
    }
    // Cleared before the result is tested, so a failed read does not leave the count of an earlier
    // file behind for the next save.
    objectsRead_ = 0;
    // The previous composition is already cleared at this point, so a default level takes its
    // place and the editors get the same two notices as after a successful load.
    if (result != 0) {
        DeleteQzObjectArray(array);
        theCUIKApp.ResetLevel("Default Level");
        LayoutMenuBar();
        SendUINotification(UINotify::CompositionLoaded, nullptr, nullptr);
        SendUINotification(UINotify::CurrentSceneChanged, nullptr, nullptr);
        theStatusQuietFlag = 0;
        return 0;
    }
    theCUIKApp.SetCompositionFileName(path);
    LayoutMenuBar();
    theStatusQuietFlag = 0;
    PrintStatus(
        (theStatusErrorFlag ? CString("Some Errors occured while Loading!") : CString("File Loaded Succesfully.")) +
            path,
        0);

    QzLevel* level = nullptr;
    // The first level in the array becomes the current one; the search stops there.
    for (int i = 0; i < array->GetCount() && !level; ++i) {
        QzObject* object = array->PositionFind(i);
        if (object && object->GetClassID() == QZCID_LEVEL) level = static_cast<QzLevel*>(object);
    }
    bool found = level != nullptr;
    // Counted before a default level is made and put into the array, so the number covers what the
    // file itself gave.
    objectsRead_ = SavedObjectCount(array);
    if (level) {
        QzSetCurrentLevel(level);
        theCUIKApp.AttachLayoutRenderContexts(level);
    } else {
        AfxMessageBox("No Level found in File, Creating a Default Level");
        level = CreateQzLevel("Default Level");
        if (level) {
            QzSetCurrentLevel(level);
            AdoptLoadedObjects(level, array);
            // The level joins the array after its contents were adopted and before the notice
            // below, so receivers find it among the loaded objects.
            array->InsertFront(level);
            level->LaunchScene(level->GetLevelScene(), 1, 1);
            theCUIKApp.AttachLayoutRenderContexts(level);
        }
    }
    SendUINotification(UINotify::CompositionLoaded, nullptr, array);

    // The test is on found rather than level, because a default level was already launched above
    // and has no saved scene to look for. It also guarantees that level is not null in this block.
    if (found) {
        QZ_ID sceneId = 0;
        for (int i = 0; i < array->GetCount(); ++i) {
            QzInterfaceObjectManager* object = AsInterfaceObject(array->PositionFind(i));
            if (object && object->GetGuid() == kCurrentSceneGuid) {
                sceneId = ReadCurrentScene(object);
                break;
            }
        }
        // The id may lead to nothing or to an object of another class. Only a real scene is
        // launched; otherwise the level's own scene takes its place.
        QzObject* saved = sceneId ? QzGetObject(sceneId) : nullptr;
        QzScene* scene = saved && QzIsChildClassOf(saved, QZCID_SCENE) ? static_cast<QzScene*>(saved) : nullptr;
        level->LaunchScene(scene ? scene : level->GetLevelScene(), 1, 1);
        SendUINotification(UINotify::CurrentSceneChanged, nullptr, nullptr);
        if (!QzIsPlaying()) Invalidate3DViews();
    }

    {
        Stopwatch watch("#### Interface Object ");
        // This pass comes after the level is current and announced, so editors restoring their
        // data can refer to its objects.
        for (int i = 0; i < array->GetCount(); ++i) {
            QzInterfaceObjectManager* object = AsInterfaceObject(array->PositionFind(i));
            if (!object) continue;
            QzGUID guid = object->GetGuid();
            // A null GUID is taken as preview bitmaps too. The current-scene object was dealt with
            // above, and whatever else remains belongs to an editor.
            if (guid.IsNull() || guid == kPreviewGuid)
                LoadPreviewBitmaps(object);
            else if (guid != kCurrentSceneGuid)
                theCUIKApp.LoadEditorInterfaceObject(object);
            // Interface objects only carry data through the file. They are deleted once read, and
            // SaveComposition makes new ones for each save.
            QzDeleteObject(object);
        }
    }
    RedrawMainWindowNow();
    Render3DViews();
    DeleteQzObjectArray(array);
    Invalidate3DViews();
    theCUIKApp.AddRecentFile(path);
    return 1;
}

void CUIKApp::LoadEditorInterfaceObject(QzInterfaceObjectManager* object) {
    if (!object) return;
    CUIKEditor* editor = GetEditorByGUID(object->GetGuid());
    // An editor that is not open yet is created so that it can take its data. When none can be
    // made for the GUID, the data is passed over and the load goes on.
    if (!editor) editor = CreateEditorFromGuid(object->GetGuid(), -1, -1);
    if (editor) editor->LoadInterfaceData(object);
}

void CUIKApp::AttachLayoutRenderContexts(QzLevel* level) { AddLayoutRenderContexts(level, 0); }

int CUIKApp::LoadComposition(const char* path) { return path ? theApp.LoadComposition(path) : 0; }

void CUIKApp::OnSaveProgress(WPARAM index, LPARAM count) {
    theApp.OnSaveProgress(static_cast<int>(index), static_cast<int>(count));
}

// ---------------------------------------------------------------- saving

void CUIKWinApp::OnSaveComposition() {
    SetPaused(1);
    CString path = theCUIKApp.GetCompositionFileName();
    if (path.IsEmpty()) {
        OnSaveCompositionAs();
        return;
    }
    // The composition stays modified when its save failed.
    if (SaveComposition(path)) theCUIKApp.SetLevelModified(0);
}

void CUIKWinApp::OnSaveCompositionAs() {
    CString current = theCUIKApp.GetCompositionFileName();
    // The temporary from LeafOf lives until the whole statement ends, so the pointer taken from it
    // stays valid while the dialog runs. A composition without a name gets null, and the dialog
    // starts with no suggestion.
    CString path = AskFile(FALSE, "qcp", current.IsEmpty() ? nullptr : static_cast<const char*>(LeafOf(current)),
                           kCompositionFilter, theCUIKApp.GetLevelDirectory());
    // Cleared ahead of the cancel test, so a cancelled dialog counts as not saved instead of
    // keeping the outcome of an earlier save.
    lastSaveSucceeded_ = 0;
    if (path.IsEmpty()) return;
    theCUIKApp.SetLevelDirectory(FolderOf(path));
    if (SaveComposition(path)) theCUIKApp.SetLevelModified(0);
}

// Gathers the level, the preview bitmaps, the current scene and the editors' data in one array,
// checks the object count, writes the array and removes the helpers again. The result is
// lastSaveSucceeded_; the modified flag is left to the callers, which clear it only on 1.
int CUIKWinApp::SaveComposition(CString path) {
    lastSaveSucceeded_ = 0;
    CWaitCursor wait;
    RedrawMainWindowNow();
    QzObjectArray* array = CreateQzObjectArray();
    if (!array) return 0;
    QzLevel* level = QzGetCurrentLevel();
    // From here on the function runs through to SaveEnd, whether the file is written, refused or
    // fails, so editors that prepare for a save on this notice can rely on the other.
    SendUINotification(UINotify::SaveBegin, nullptr, nullptr);
    if (level) array->InsertRear(level);
    // Holds just the interface objects made for this save, which are deleted at the end. The level
    // must not get in here, or it would be deleted with them.
    QzObjectArray made;
    if (QzInterfaceObjectManager* previews = CreateQzInterfaceObjectManager()) {
        SavePreviewBitmaps(previews);
        previews->SetGuid(kPreviewGuid);
        array->InsertRear(previews);
        made.InsertRear(previews);
    }
    if (QzInterfaceObjectManager* current = CreateQzInterfaceObjectManager()) {
        current->SetGuid(kCurrentSceneGuid);
        WriteCurrentScene(current);
        array->InsertRear(current);
        made.InsertRear(current);
    }
    // Marks where the editors' objects begin. With a level, the previews and the current scene in
    // the array this is 3, and if two editors add data, the entries 3 and 4 are recorded for
    // deletion.
    int before = array->GetCount();
    theCUIKApp.SaveEditorInterfaceObjects(array);
    for (int i = before; i < array->GetCount(); ++i) made.InsertRear(array->PositionFind(i));

    // Without an edit since the file was read, a save that writes fewer
    // objects than it gave would lose those the level does not hold: the
    // file is kept as it is instead.
    const int writing = SavedObjectCount(array);
    // An example: 120 objects were read and 118 would be written. Without an edit nothing explains
    // the missing two, so the save is refused. With an edit the user may have deleted them, and
    // the save goes ahead.
    const bool losing = !theCUIKApp.IsLevelModified() && writing < objectsRead_;
    long result = 0;
    if (!losing) {
        FileProgress progress("Save File");
        // The save function takes writable character pointers, so it gets local copies instead of
        // the buffers of the path and the constant.
        std::string file(path);
        std::string reader(kFileLoaderReaderName);
        result = SaveObjectFile(file.data(), reader.data(), array, kSaveAllFlags);
    }
    // Sent while the array and the helper objects still exist, so receivers can look through what
    // was handed to the save.
    SendUINotification(UINotify::SaveEnd, nullptr, array);
    if (losing || result != 0) {
        lastSaveSucceeded_ = 0;
        CString text;
        if (losing)
            text.Format(
                "Save Composition Error : the level holds %d of the %d objects read from the file; nothing "
                "was written",
                writing, objectsRead_);
        else
            text.Format("Save Composition Error : %s", QzErrorToString(static_cast<QZERROR>(result)));
        UIMessageBox(text, "Warning", MB_OK);
    } else {
        lastSaveSucceeded_ = 1;
        // The file now holds this many objects, so the next save without an edit is measured
        // against it and no longer against the file first opened.
        objectsRead_ = writing;
        PrintStatus("Composition Saved.", 0);
        theCUIKApp.SetCompositionFileName(path);
        LayoutMenuBar();
    }
    DeleteQzObjectArray(array);
    // The helpers go after the array that listed them, once neither the writer nor a receiver of
    // SaveEnd needs them.
    for (int i = 0; i < made.GetCount(); ++i) QzDeleteObject(made.PositionFind(i));
    theCUIKApp.AddRecentFile(path);
    return lastSaveSucceeded_;
}

// Each editor gets an object marked with its own GUID, by which LoadEditorInterfaceObject finds
// the editor again. One that has nothing to save returns 0 and its object is deleted at once.
// Those put into the array are the caller's to delete.
void CUIKApp::SaveEditorInterfaceObjects(QzObjectArray* array) {
    if (!array) return;
    for (int i = 0; i < editors_.GetCount(); ++i) {
        auto* editor = static_cast<CUIKEditor*>(editors_.GetAt(i));
        QzInterfaceObjectManager* object = editor ? CreateQzInterfaceObjectManager() : nullptr;
        if (!object) continue;
        object->SetGuid(editor->GetGUID());
        if (editor->SaveInterfaceData(object))
            array->InsertRear(object);
        else
            QzDeleteObject(object);
    }
}

void CUIKWinApp::OnSaveProgress(int index, int count) {
    // No dialog is registered outside the life of a FileProgress, and a progress message is then
    // ignored.
    if (!loadProgress_) return;
    // The first message of a save fixes the range; the count in later ones is not looked at.
    if (!loadProgress_->IsRangeSet()) {
        loadProgress_->SetRange(0, count);
        loadProgress_->SetStep(1);
    }
    loadProgress_->SetPos(index);
}

// Writes the level alone, without previews, current scene or editor data, and leaves the
// composition's file name, modified flag and recent files as they were.
void CUIKWinApp::ExportToViewer() {
    if (QzIsPlaying()) {
        WarningMessageBox("Cannot save a level while zelk is playing", MB_OK);
        return;
    }
    CString path = AskFile(FALSE, "qcp", nullptr, kCompositionFilter, theCUIKApp.GetLevelDirectory());
    lastSaveSucceeded_ = 0;
    if (path.IsEmpty()) return;
    Stopwatch watch("#### Export to Viewer ");
    theCUIKApp.SetLevelDirectory(FolderOf(path));
    CWaitCursor wait;
    RedrawMainWindowNow();
    QzObjectArray* array = CreateQzObjectArray();
    if (!array) return;
    if (QzLevel* level = QzGetCurrentLevel()) array->InsertRear(level);
    // The write mode is a setting of the engine that outlasts this save. It is extended for the
    // one file and put back before the result is examined, so a failed export restores it too.
    QZ_FILE_WRITEMODE kept = QzGetFileWriteMode();
    QzSetFileWriteMode(static_cast<QZ_FILE_WRITEMODE>(kept | 1));
    long result = 0;
    {
        FileProgress progress("Save File");
        std::string file(path);
        std::string reader(kFileLoaderReaderName);
        result = SaveObjectFile(file.data(), reader.data(), array, kSaveAllFlags);
    }
    QzSetFileWriteMode(kept);
    if (result != 0) {
        CString text;
        text.Format("Save level:: error %s", QzErrorToString(static_cast<QZERROR>(result)));
        UIMessageBox(text, "Warning", MB_OK);
    }
    DeleteQzObjectArray(array);
}

// ---------------------------------------------------------------- import and merge

std::string ImportPattern(const std::string& extensions) {
    // Every extension gets its asterisk; a list as long as its record
    // allows grows past that length, so the pattern is not bounded.
    std::string pattern = "*";
    // The leading asterisk serves the first extension and each comma becomes ";*": ".abc,.xyz"
    // turns into "*.abc;*.xyz". An empty list leaves "*", which matches every file.
    for (char c : extensions) pattern += c == ',' ? std::string(";*") : std::string(1, c);
    return pattern;
}

void BuildImportFilter(std::string* filter) {
    if (!filter) return;
    int count = QzGetSaveLoadPluginsCount();
    QzLoadSavePluginInfo* plugins = QzGetSaveLoadPlugins();
    // Without plug-ins the string stays empty, and ImportFile then passes no filter at all.
    if (count <= 0 || !plugins) return;
    for (int i = 0; i < count; ++i) {
        const QzLoadSavePluginInfo& p = plugins[i];
        // The record's fields are fixed arrays that may be filled to the last byte without a
        // terminator, hence the bounded length here and for the two fields below.
        std::string reader(p.readerName, strnlen(p.readerName, sizeof(p.readerName)));
        std::string description;
        std::string pattern;
        if (CString(reader.c_str()).CompareNoCase(kFileLoaderReaderName) == 0) {
            description = "Zelk Object (*.qob)";
            pattern = "*.qob";
        } else {
            description.assign(p.description, strnlen(p.description, sizeof(p.description)));
            pattern = ImportPattern(std::string(p.extensions, strnlen(p.extensions, sizeof(p.extensions))));
        }
        // The dialog structure wants description and pattern pairs, each string closed by a null,
        // with one more null after the last pair. The nulls are pushed singly because appending a
        // C string would stop in front of them.
        filter->append(description);
        filter->push_back('\0');
        filter->append(pattern);
        filter->push_back('\0');
    }
    filter->push_back('\0');
}

int CUIKWinApp::ImportFile(int kind) {
    static const char* const kTitles[] = {"Import File", "Import as Place", "Import as Character", "Import as Scene"};
    // Checked before kind - 1 indexes the titles.
    if (kind < 1 || kind > 4) return 0;
    SetPaused(1);
    std::string filter;
    BuildImportFilter(&filter);
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, nullptr, mainFrame_);
    // Set in the structure directly, as the filter argument of CFileDialog expects bars and not
    // embedded nulls. The structure keeps only the pointer, so the string has to live until
    // DoModal returns.
    dialog.m_ofn.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
    dialog.m_ofn.nFilterIndex = 1;
    dialog.m_ofn.lpstrInitialDir = theCUIKApp.GetImportDirectory();
    dialog.m_ofn.lpstrTitle = kTitles[kind - 1];
    if (dialog.DoModal() != IDOK) return 0;
    CString path = dialog.GetPathName();
    theCUIKApp.SetImportDirectory(FolderOf(path));
    RedrawMainWindowNow();
    QzObjectArray* array = CreateQzObjectArray();
    if (!array) return 0;
    CWaitCursor wait;
    PrintStatus(CString("Importing File : ") + path, 0);
    QZERROR result = 0;
    {
        FileProgress progress("Loading File");
        result = LoadFileChecked(path, nullptr, array, kind == 3 ? 14u : 10u);
    }
    if (result != 0) {
        PrintStatus("Load failed !", 1);
        SignalStatusError();
        DeleteQzObjectArray(array);
        return 0;
    }
    // The container is made only after a successful read, so a failed import leaves no empty place
    // or scene. Kinds 1 and 3 make neither, and their objects are just announced.
    QzPlace* place = kind == 2 ? CreateQzPlace(TitleOf(path)) : nullptr;
    QzScene* scene = kind == 4 ? CreateQzScene(TitleOf(path)) : nullptr;
    for (int i = 0; i < array->GetCount(); ++i) {
        QzObject* object = array->PositionFind(i);
        if (!object) continue;
        // Objects of other classes in the file, such as ones that are not 3D entities, stay out of
        // the place but are still in the array announced below.
        if (place && QzIsChildClassOf(object, QZCID_3DENTITY)) place->AddEntity(static_cast<Qz3dEntity*>(object));
        if (scene && QzIsChildClassOf(object, QZCID_BEOBJECT)) scene->AddObjectToScene(object, 1);
    }
    PrintStatus(CString("File Loaded Succesfully.") + path, 0);
    // The container is not in the loaded array, so it gets a notice of its own, ahead of the one
    // for its contents.
    if (place) SendUINotification(UINotify::ObjectCreated, nullptr, AsData(place->GetID()));
    if (scene) SendUINotification(UINotify::ObjectCreated, nullptr, AsData(scene->GetID()));
    SendUINotification(UINotify::LoadedObjects, nullptr, array);
    DeleteQzObjectArray(array);
    Invalidate3DViews();
    theCUIKApp.SetLevelModified(1);
    return 1;
}

namespace {

// Takes over the chunk: it is passed on to the scene, or deleted when there is no scene to take
// it. The caller must not use it afterwards.
void PutSceneState(QzScene* scene, QzObject* member, QZ_SCENEOBJECT_FLAGS flags, QzStateChunk* initial) {
    if (!scene) {
        if (initial) DeleteQzStateChunk(initial);
        return;
    }
    scene->SetObjectFlags(member, flags);
    if (initial) scene->SetObjectInitialValue(member, initial);
}

// A member leaves the loaded level with its flags and initial value in that
// level's own scene; the copies are taken before it leaves, because the
// loaded scene owns the original. `move` takes it out of the loaded level
// and into the current one (and the new scene, when there is one).
template <typename Move>
void CarryMember(QzScene* source, QzObject* member, QzScene* target, QzScene* newScene, Move&& move) {
    QZ_SCENEOBJECT_FLAGS flags = source ? source->GetObjectFlags(member) : 0;
    QzStateChunk* initial = source ? source->GetObjectInitialValue(member) : nullptr;
    // Each scene is given a copy of its own, because PutSceneState hands the chunk away. Without a
    // source scene there are no copies and the flags are 0.
    QzStateChunk* forTarget = initial ? CreateQzStateChunk(initial) : nullptr;
    QzStateChunk* forNewScene = initial && newScene ? CreateQzStateChunk(initial) : nullptr;
    // The move comes between the copies and the settings: it is what brings the member into the
    // new scene, and the flags can only be set for a member that is there.
    move();
    PutSceneState(target, member, flags, forTarget);
    if (newScene) PutSceneState(newScene, member, flags, forNewScene);
}

}  // namespace

// On 1 the caller owns *loaded and frees it with DeleteQzObjectArray. On 0, after a cancel or a
// failed read, *loaded is not touched.
int CUIKWinApp::LoadMergedFile(CString* path, QzObjectArray** loaded) {
    SetPaused(1);
    *path = AskFile(TRUE, "qcp", nullptr, kCompositionFilter, theCUIKApp.GetLevelDirectory());
    if (path->IsEmpty()) return 0;
    theCUIKApp.SetLevelDirectory(FolderOf(*path));
    RedrawMainWindowNow();
    QzObjectArray* array = CreateQzObjectArray();
    if (!array) return 0;
    CWaitCursor wait;
    PrintStatus(CString("Loading File : ") + *path, 0);
    QZERROR result = 0;
    {
        FileProgress progress("Loading File");
        result = LoadFileChecked(*path, kFileLoaderReaderName, array, 10);
    }
    if (result != 0) {
        PrintStatus("Load failed !", 1);
        SignalStatusError();
        DeleteQzObjectArray(array);
        return 0;
    }
    // Only the preview bitmaps are taken over from a merged file. Its current scene and its
    // editors' data are dropped with the interface objects below, so the open composition keeps
    // its own.
    for (int i = 0; i < array->GetCount(); ++i) {
        QzInterfaceObjectManager* object = AsInterfaceObject(array->PositionFind(i));
        if (!object) continue;
        if (object->GetGuid() == kPreviewGuid) LoadPreviewBitmaps(object);
    }
    // Walking from the end keeps the indices still to be visited right even if a deletion shortens
    // the array.
    for (int i = array->GetCount() - 1; i >= 0; --i)
        if (QzInterfaceObjectManager* object = AsInterfaceObject(array->PositionFind(i))) QzDeleteObject(object);
    array->Check();
    PrintStatus(CString("File Loaded Succesfully.") + *path, 0);
    *loaded = array;
    return 1;
}

// Moves the objects, places, scenes and scripts of a loaded level into the
// current level; with a new scene, the objects and places join it as well and
// only the scripts it can run follow them.
static void MoveLevelContent(QzLevel* loaded, QzLevel* current, QzScene* newScene) {
    // Both scenes are fetched before anything moves, since the flags and initial values of every
    // member are read from the one and set in the other.
    QzScene* source = loaded->GetLevelScene();
    QzScene* target = current->GetLevelScene();
    // Each pass takes out entry 0, so the loop ends when the list is empty. A null entry has to be
    // removed as well, or the count would never fall.
    while (loaded->GetObjectCount() > 0) {
        QzObject* member = loaded->GetObjectA(0);
        if (!member) {
            loaded->RemoveObject(0);
            continue;
        }
        CarryMember(source, member, target, newScene, [&] {
            loaded->RemoveObject(0);
            current->AddObject(member);
            if (newScene) newScene->AddObjectToScene(member, 1);
        });
    }
    while (loaded->GetPlaceCount() > 0) {
        QzPlace* place = loaded->GetPlace(0);
        if (!place) {
            loaded->RemovePlace(0);
            continue;
        }
        CarryMember(source, place, target, newScene, [&] {
            loaded->RemovePlace(0);
            current->AddPlace(place);
            if (newScene) newScene->AddObjectToScene(place, 1);
        });
    }
    while (loaded->GetSceneCount() > 0) {
        QzScene* moved = loaded->RemoveScene(0);
        if (!moved) continue;
        current->AddScene(moved);
        SendUINotification(UINotify::ObjectCreated, nullptr, AsData(moved->GetID()));
    }
    // Scripts need an index because some may stay. With three scripts of which the second does not
    // fit, the first leaves from 0, the second is passed over there, and the third leaves from 1.
    int index = 0;
    while (index < loaded->GetScriptCount()) {
        QzBehavior* script = loaded->GetScript(index);
        if (!script) {
            loaded->RemoveScript(index);
            continue;
        }
        // The class test applies only when the scripts go to a new scene. Moved from level to
        // level, they are taken without it.
        if (newScene && !QzIsChildClassOf(newScene, script->GetCompatibleClassID())) {
            PrintStatus("Can't move Level Script to Scene, incompatible script CLASS_ID", 1);
            ++index;
            continue;
        }
        CarryMember(source, script, target, newScene, [&] {
            loaded->RemoveScript(index);
            if (newScene)
                newScene->AddScript(script);
            else
                current->AddScript(script);
        });
    }
}

void CUIKWinApp::MergeComposition() {
    CString path;
    QzObjectArray* array = nullptr;
    if (!LoadMergedFile(&path, &array)) return;
    QzLevel* current = QzGetCurrentLevel();
    for (int i = 0; current && i < array->GetCount(); ++i) {
        QzObject* object = array->PositionFind(i);
        if (!object || object->GetClassID() != QZCID_LEVEL) continue;
        auto* loaded = static_cast<QzLevel*>(object);
        MoveLevelContent(loaded, current, nullptr);
        // The loaded level is only a shell by now, its contents having moved to the current one.
        DeleteEngineObject(loaded, nullptr, 1, 1);
    }
    SendUINotification(UINotify::LoadedObjects, nullptr, array);
    DeleteQzObjectArray(array);
    Invalidate3DViews();
    // What was merged in is part of the composition now, to be saved.
    theCUIKApp.SetLevelModified(1);
}

void CUIKWinApp::MergeCompositionAsScene() {
    CString path;
    QzObjectArray* array = nullptr;
    if (!LoadMergedFile(&path, &array)) return;
    QzLevel* current = QzGetCurrentLevel();
    CString sceneName = CString("Scene : ") + TitleOf(path);
    array->Reset();
    while (current && !array->EndOfList()) {
        QzObject* object = array->GetData();
        if (!object || object->GetClassID() != QZCID_LEVEL) {
            array->Next();
            continue;
        }
        // RemoveAt takes the level out at the cursor, so this path has no Next of its own.
        auto* loaded = static_cast<QzLevel*>(array->RemoveAt());
        QzScene* scene = CreateQzScene(sceneName);
        if (!scene) break;
        current->AddScene(scene);
        MoveLevelContent(loaded, current, scene);
        SendUINotification(UINotify::ObjectCreated, nullptr, AsData(scene->GetID()));
        // The new scene takes the level's place among the announced objects. The loop may come to
        // it later, but it is not a level and is stepped over.
        array->InsertRear(scene);
        // The loaded level's own scene can go only now, because MoveLevelContent read the members'
        // flags and initial values from it.
        if (QzScene* own = loaded->GetLevelScene()) DeleteEngineObject(own, nullptr, 1, 1);
        DeleteEngineObject(loaded, nullptr, 1, 1);
    }
    SendUINotification(UINotify::LoadedObjects, nullptr, array);
    DeleteQzObjectArray(array);
    Invalidate3DViews();
    theCUIKApp.SetLevelModified(1);
}
