// The sound dialog beyond its values: the attenuation curve and the
// listener's distance, the preview with its timer, the choice of the sound's
// file, and the entity that carries the sound, from the list or picked in a
// 3D view.
#include <string>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzSoundManager.h"
#include "Qz2/QzWaveSound.h"
#include "SoundDialogControls.h"
#include "host/Host.h"
#include "host/GlobalHelpers.h"
#include "setups/sound/SoundSetup.h"
#include "uikit/UIKApp.h"
#include "win/commdlg.h"
#include "win/shellapi.h"

using namespace sounddlg;

namespace {

// The three coordinates of a vector, as the listener texts show them.
std::string VectorText(const WyVector& v) {
    // Each coordinate is followed by a space, the last one too: (1, 2.5, -3) gives "1.00 2.50
    // -3.00 ".
    return FormatText("%.2lf %.2lf %.2lf ", static_cast<double>(v.x), static_cast<double>(v.y),
                      static_cast<double>(v.z));
}

const char* EntityName(QzObject* entity) {
    const char* name = entity->GetName();
    return name ? name : "noname";
}

}  // namespace

// ---------------------------------------------------------------- curve

float SoundAttenuationCurve(float distance, void* data) {
    // The data pointer is the id itself, never an address to follow. The id is resolved at every
    // call, so a deleted sound is noticed here.
    QzObject* object = QzGetObject(static_cast<QZ_ID>(reinterpret_cast<std::uintptr_t>(data)));
    QzSoundManager* manager = QzGetSoundManager();
    if (!object || !manager || !QzIsChildClassOf(object, kSoundClassWaveSound)) return 0.0f;
    auto* sound = static_cast<QzWaveSound*>(object);
    const float gain = sound->GetGain();
    const float factor = manager->GetDistanceFactor() * sound->GetDistanceFactor();
    float minimum = 0, maximum = 0;
    int mute = 0;
    sound->GetMinMaxDistance(&minimum, &maximum, &mute);
    // The minimum is tested first, so it wins where both limits coincide: at that distance the
    // result is still the gain, and just beyond it 0.
    if (distance <= minimum) return gain;
    if (distance >= maximum) return 0.0f;
    // With gain 0.8, minimum 10, maximum 100 and factor 1, distance 20 gives the divisor 10 + 10 x
    // 1 = 20 and the result 0.8 x 10 / 20 = 0.4. With factor 2 the divisor is 30 and the result
    // about 0.27.
    const float divisor = minimum + (distance - minimum) * factor;
    // No value where the fall-off has no divisor: the curve lies at 0 there.
    if (divisor == 0.0f) return 0.0f;
    return gain * minimum / divisor;
}

void ComputeListenerDistance(QzWaveSound* sound, WyVector* entityPosition, WyVector* listenerPosition,
                             float* distance) {
    QzSoundManager* manager = QzGetSoundManager();
    Qz3dEntity* listener = manager ? manager->GetListener() : nullptr;
    Qz3dEntity* entity = sound ? sound->GetAttachedEntity() : nullptr;
    // Without a listener the caller's value stays and is measured from, so callers must fill
    // listenerPosition beforehand. Both callers here pass the origin.
    if (listener) listener->GetPosition(listenerPosition, nullptr);
    if (entity)
        entity->GetPosition(entityPosition, nullptr);
    else
        *entityPosition = WyVector(0.0f, 0.0f, 0.0f);
    *distance = Magnitude(*listenerPosition - *entityPosition);
    // The distance must be computed before this point, because listenerPosition is now reused for
    // the direction. For a listener at (3, 4, 0) and no carrier, the distance is 5 and the vector
    // then comes back as 0.
    if (entity)
        entity->GetOrientation(listenerPosition, nullptr, nullptr, nullptr);
    else
        *listenerPosition = WyVector(0.0f, 0.0f, 0.0f);
}

void SoundPropertiesDialog::UpdateListenerDisplay(QzWaveSound* sound) {
    WyVector position(0.0f, 0.0f, 0.0f), direction(0.0f, 0.0f, 0.0f);
    float distance = 0.0f;
    ComputeListenerDistance(sound, &position, &direction, &distance);
    SetText(kListenerDistance, FormatTwoDecimals(distance).c_str());
    SetText(kSoundPosition, VectorText(position).c_str());
    SetText(kSoundOrientation, VectorText(direction).c_str());
}

// The sound must not be null here: its distances are read without a check, while
// ComputeListenerDistance accepts null.
void SoundPropertiesDialog::UpdateAttenuationCurve(QzWaveSound* sound) {
    WyVector position(0.0f, 0.0f, 0.0f), listener(0.0f, 0.0f, 0.0f);
    float distance = 0.0f;
    ComputeListenerDistance(sound, &position, &listener, &distance);
    curve_.SetVerticalBarPosition(distance);
    float minimum = 0, maximum = 0;
    int mute = 0;
    sound->GetMinMaxDistance(&minimum, &maximum, &mute);
    // The horizontal range ends at the sound's maximum distance, so it has to be set again
    // whenever that value changes. The vertical range is fixed at 0 to 1.
    curve_.SetRange(0.0f, maximum, 0.0f, 1.0f);
    if (curve_.GetSafeHwnd()) curve_.InvalidateRect(nullptr, TRUE);
}

void SoundPropertiesDialog::OnEntityMoved(Qz3dEntity* entity) {
    if (!editor_ || !entity) return;
    QzWaveSound* s = Sound();
    if (!s) return;
    QzSoundManager* manager = QzGetSoundManager();
    // The entity is known to be non-null here, so a sound without carrier cannot match by
    // comparing null with null. Cameras count whether or not they are the listener.
    const bool relevant = entity == s->GetAttachedEntity() || (manager && entity == manager->GetListener()) ||
                          QzIsChildClassOf(entity, kSetupClassCamera);
    if (!relevant) return;
    UpdateListenerDisplay(s);
    UpdateAttenuationCurve(s);
}

// ---------------------------------------------------------------- preview

void SoundPropertiesDialog::StopPreviewTimer() {
    // This leaves the sound itself alone: callers pause or stop it themselves. Calling it with no
    // timer running is harmless, since KillTimer then just reports failure.
    KillTimer(kSoundPreviewTimer);
    timer_ = false;
    SetCheck(kPlayPause, false);
    SetCheck(kStop, false);
}

void SoundPropertiesDialog::OnPlayPause(QzWaveSound* s) {
    if (s->IsPlaying()) {
        StopPreviewTimer();
        s->Pause();
        return;
    }
    // QzIsPlaying asks about the engine, s->IsPlaying about this sound. The timer is started only
    // while the engine is not playing, when its ticks have to do the rendering and sound
    // processing.
    if (!QzIsPlaying()) {
        SetTimer(kSoundPreviewTimer, kSoundPreviewPeriod, nullptr);
        timer_ = true;
    }
    SetCheck(kPlayPause, true);
    SetCheck(kStop, false);
    s->Play(0.0f);
}

void SoundPropertiesDialog::OnStop(QzWaveSound* s) {
    StopPreviewTimer();
    s->Stop(0.0f);
}

void SoundPropertiesDialog::OnTimerTick(QzWaveSound* s) {
    // With the engine not playing, the tick itself draws the 3D views and lets the sound manager
    // process, every 200 ms. Once the engine plays, both are left out.
    if (!QzIsPlaying()) {
        Render3DViews();
        if (QzSoundManager* manager = QzGetSoundManager()) manager->PostProcess();
    }
    UpdateListenerDisplay(s);
    // A sound that ends by itself is noticed here, so the buttons pop up at the next tick rather
    // than at once.
    if (!s->IsPlaying()) StopPreviewTimer();
}

void SoundPropertiesDialog::OnDestroy() {
    // Sound() goes through the editor, so the editor must still be whole when this window is
    // destroyed. ~SoundEditor closes its views for that reason.
    if (editor_)
        if (QzWaveSound* s = Sound()) {
            KillTimer(kSoundPreviewTimer);
            timer_ = false;
            // Only a preview is stopped. While the engine plays, the sound belongs to the running
            // scene and goes on after the dialog closes.
            if (s->IsPlaying() && !QzIsPlaying()) s->Stop(0.0f);
            SetCheck(kPlayPause, false);
            SetCheck(kStop, false);
        }
    CWnd::OnDestroy();
}

// ---------------------------------------------------------------- file

std::string BuildSoundFileFilter(const std::vector<std::string>& extensions) {
    // For "wav" and "mp3" the first pair is "SoundFiles (*.wav;*.mp3;)" and "*.wav;*.mp3". The
    // description keeps a trailing semicolon, the pattern has none.
    std::string filter = "SoundFiles (";
    for (const std::string& e : extensions) filter += "*." + e + ";";
    filter += ")";
    // The terminators are added with push_back, because appending the literal "\0" with += would
    // add nothing.
    filter.push_back('\0');
    for (std::size_t i = 0; i < extensions.size(); ++i) {
        if (i) filter += ";";
        filter += "*." + extensions[i];
    }
    filter.push_back('\0');
    for (const std::string& e : extensions) {
        const std::string dotted = "." + e;
        SHFILEINFOA info{};
        // SHGFI_USEFILEATTRIBUTES makes the shell answer from the name and attribute alone, so a
        // bare ".wav" works and no such file has to exist.
        SHGetFileInfoA(dotted.c_str(), FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                       SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES);
        filter += info.szTypeName;
        filter += " (*" + dotted + ")";
        filter.push_back('\0');
        filter += "*." + e;
        filter.push_back('\0');
    }
    filter.push_back('\0');
    return filter;
}

void SoundPropertiesDialog::ChooseFile(QzWaveSound*) {
    QzSoundManager* manager = QzGetSoundManager();
    std::vector<std::string> extensions;
    const int count = manager ? manager->GetSupportedFileFormatCount() : 0;
    for (int i = 0; i < count; ++i)
        if (const char* e = manager->GetSupportedFileFormat(i)) extensions.emplace_back(e);
    // The structure keeps only a pointer to this text, so the string must live until the chooser
    // returns.
    const std::string filter = BuildSoundFileFilter(extensions);
    char file[260] = {};
    char title[260] = {};
    OPENFILENAMEA ofn{};
    ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    ofn.hwndOwner = GetSafeHwnd();
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = sizeof title;
    ofn.lpstrTitle = "Select Sound File";
    ofn.Flags = 0x80014;
    {
        // The time spent choosing is not play time.
        TimePauseGuard pause;
        // False covers a failure as well as a cancel. A path that does not fit the 260 characters
        // of the buffer also ends here, and the sound stays as it was.
        if (GetOpenFileNameA(&ofn)) {
            // Looked up again: the chooser ran a modal loop of its own.
            if (QzWaveSound* chosen = Sound()) chosen->Create(true, file);
            SetLevelModified(1);
        }
        SetCheck(kFileChooser, false);
        // The chooser's modal loop may have let the sound go.
        if (Sound()) RefreshFromSound();
    }
}

// ---------------------------------------------------------------- carrier

void SoundPropertiesDialog::FillEntityList(QzWaveSound* s) {
    Qz3dEntity* carrier = s->GetAttachedEntity();
    // The id 0 stands for no carrier, as it does in the item data of the "NULL" entry.
    const QZ_ID attached = carrier ? carrier->GetID() : 0;
    QzLevel* level = QzGetCurrentLevel();
    if (!level || !entities_.GetSafeHwnd()) return;
    entities_.ResetContent();
    // "NULL" is selected first and stays selected unless the loop meets the carrier among the
    // current level's objects.
    int none = entities_.AddString("NULL");
    entities_.SetItemData(none, 0);
    entities_.SetCurSel(none);
    for (int i = 0; i < level->GetObjectCount(); ++i) {
        QzObject* object = level->GetObjectA(i);
        if (!object || !QzIsChildClassOf(object, kSetupClass3dEntity)) continue;
        const int at = entities_.AddString(EntityName(object));
        if (at < 0) continue;
        // Entries hold ids rather than pointers, so an entry whose entity is gone can still be
        // looked up and removed.
        entities_.SetItemData(at, object->GetID());
        if (object->GetID() == attached) entities_.SetCurSel(at);
    }
}

// Searches by id, not by text, since several entities may share a name or be shown as "noname". An
// id of 0 would find the "NULL" entry; -1 means no entry or no list window.
int SoundPropertiesDialog::FindEntry(QZ_ID id) {
    if (!entities_.GetSafeHwnd()) return -1;
    for (int i = 0; i < entities_.GetCount(); ++i)
        if (static_cast<QZ_ID>(entities_.GetItemData(i)) == id) return i;
    return -1;
}

void SoundPropertiesDialog::AddEntityToList(Qz3dEntity* entity) {
    if (!entity || !entities_.GetSafeHwnd()) return;
    const int at = entities_.AddString(EntityName(entity));
    if (at >= 0) entities_.SetItemData(at, entity->GetID());
}

void SoundPropertiesDialog::RenameEntityInList(Qz3dEntity* entity) {
    if (!entity) return;
    const int at = FindEntry(entity->GetID());
    if (at < 0) return;
    // A combo box cannot change an entry's text in place, so the entry is deleted and added again.
    // Its item data and selection are lost with it and must be restored, perhaps at another index.
    const bool selected = entities_.GetCurSel() == at;
    entities_.DeleteString(static_cast<UINT>(at));
    const int added = entities_.AddString(EntityName(entity));
    if (added < 0) return;
    entities_.SetItemData(added, entity->GetID());
    if (selected) entities_.SetCurSel(added);
}

void SoundPropertiesDialog::RemoveEntityFromList(QZ_ID id) {
    // Without this test an id of 0 would match the "NULL" entry and delete it.
    if (!id) return;
    const int at = FindEntry(id);
    if (at < 0) return;
    // The selection moves to "NULL" before the entry goes. Selecting from code sends no
    // selection-change message, so this alters the list only and does not attach anything.
    if (entities_.GetCurSel() == at) entities_.SelectString(-1, "NULL");
    entities_.DeleteString(static_cast<UINT>(FindEntry(id)));
}

// Reads the sound's present position and direction and hands them back along with the new carrier.
// The entity may be null, as when "NULL" is chosen in the list.
void SoundPropertiesDialog::Attach(QzWaveSound* s, Qz3dEntity* entity) {
    WyVector position(0.0f, 0.0f, 0.0f), direction(0.0f, 0.0f, 1.0f);
    s->GetPosition(position);
    s->GetDirection(direction);
    s->PositionSound(entity, &position, &direction, 0);
}

void SoundPropertiesDialog::AttachFromList(QzWaveSound* s) {
    const int selected = entities_.GetCurSel();
    // No selection, an id without an object and an object that is not a 3D entity all lead to a
    // null entity, which is passed to Attach like any other choice.
    QzObject* object = selected >= 0 ? QzGetObject(static_cast<QZ_ID>(entities_.GetItemData(selected))) : nullptr;
    Qz3dEntity* entity =
        object && QzIsChildClassOf(object, kSetupClass3dEntity) ? static_cast<Qz3dEntity*>(object) : nullptr;
    Attach(s, entity);
    SetLevelModified(1);
}

void SoundPropertiesDialog::StartPicking() {
    SetCheck(kPicker, true);
    // With the capture, the next click over another window of the program still arrives at this
    // dialog's OnLButtonDown, which does the picking.
    SetCapture();
    picking_ = true;
}

void SoundPropertiesDialog::EndPicking() {
    SetCheck(kPicker, false);
    // The capture is released only if this dialog holds it, so another window's capture is not
    // broken. The method may therefore be called when no picking is under way.
    if (::GetCapture() == GetSafeHwnd()) ::ReleaseCapture();
    picking_ = false;
}

void SoundPropertiesDialog::OnLButtonDown(UINT, CPoint) {
    if (!editor_) return;
    QzWaveSound* s = Sound();
    if (!s) {
        StatusNoSound();
        EndPicking();
        Default();
        return;
    }
    if (picking_) {
        // Screen coordinates are the common base: the same point is converted in turn for the
        // dialog, the main frame and the child window under it.
        POINT screen{0, 0};
        ::GetCursorPos(&screen);
        POINT inDialog = screen;
        ScreenToClient(&inDialog);
        CWnd* main = GetHost()->GetMainFrameWnd();
        // The result is null only outside the dialog's client area, since a point on no control
        // returns the dialog itself. A click within the dialog thus picks nothing.
        CWnd* overDialog = ChildWindowFromPoint(inDialog);
        if (!overDialog && main && main->GetSafeHwnd()) {
            POINT inMain = screen;
            main->ScreenToClient(&inMain);
            CWnd* child = main->ChildWindowFromPoint(inMain);
            // The main frame is returned for a point on none of its children, so it is ruled out
            // here.
            if (child && child->GetSafeHwnd() && child->GetSafeHwnd() != main->GetSafeHwnd()) {
                POINT inChild = screen;
                child->ScreenToClient(&inChild);
                // The view gets the point in its own client coordinates and the wanted class, and
                // answers with an object id or 0. SendMessage waits for the answer, so passing the
                // address of a local is fine.
                const LRESULT id =
                    child->SendMessage(kMessageObjectAtPoint, reinterpret_cast<WPARAM>(&inChild), kSetupClass3dEntity);
                QzObject* object = id ? QzGetObject(static_cast<QZ_ID>(id)) : nullptr;
                if (object && QzIsChildClassOf(object, kSetupClass3dEntity)) {
                    Attach(s, static_cast<Qz3dEntity*>(object));
                    // Attaching has already been done, so the list is only brought into line with
                    // it. SetCurSel sends no selection-change message.
                    const int at = FindEntry(object->GetID());
                    if (at >= 0) entities_.SetCurSel(at);
                    SetLevelModified(1);
                }
            }
        }
        // Picking lasts for one click, whether or not it hit an entity.
        EndPicking();
    }
    Default();
}
