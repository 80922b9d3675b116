// The sound manager: the audio object, its settings, and the sound-reader
// plug-ins.
#include "Qz2/QzSoundManager.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzAttributeManager.h"
#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzMidiSound.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzTimeManager.h"
#include "Qz2/QzWaveSound.h"
#include "QzSoundPlacement.h"
#include "WyMatrix.h"
#include "sound/audio3d.h"
#include "sound/soundreader.h"
#include "sys/debugout.h"
#include "sys/module.h"
#include "sys/paths.h"
#include "win/winuser.h"

namespace {

constexpr DWORD kDetectFeatures = 128;
constexpr DWORD kFeatures = 194;  // 0xC2
const char kReaderError[] = "SoundReader Error : GetReaderExtension or GetReaderExtensionCount Failed";
// Reader plug-ins are shared libraries.
const char kReaderPattern[] = "*.so";

}  // namespace

// The wave sounds started with Play, which every frame drives until they
// stop.
struct QzSoundManager::PlayingSet {
    // Ids rather than pointers, so a sound deleted while it plays is noticed at the next lookup
    // and dropped. Being a set, it holds a sound started twice only once.
    std::set<QZ_ID> ids;
};

// A one-shot copy of a wave sound: its own source, and the entity it
// follows with a position and a direction in that entity's frame.
struct QzSoundManager::OneShots {
    // The record holds the reference to its source until PostProcess or ReleaseOneShots releases
    // it. An entity id of 0 means the sound follows nothing. lastWorld is where the source was
    // last placed, the base of its next velocity.
    struct Record {
        zsnd::AudioSource* source;
        QZ_ID entity;
        WyVector position;
        WyVector direction;
        WyVector lastWorld;
    };
    std::deque<Record> records;  // newest first
};

namespace {
// The listener's position at its last update: kept for the whole process,
// as the base of the listener's velocity.
WyVector gListenerLast{0, 0, 0};
constexpr std::uint32_t kMoveableMoved = 0x20000;

// A null source or a failed status query counts as not playing, which lets PostProcess remove the
// record.
bool Playing(zsnd::AudioSource* source) {
    DWORD status = 0;
    return source && source->GetStatus(&status) == zsnd::A3D_OK && (status & zsnd::A3DSTATUS_PLAYING);
}
}  // namespace

namespace qzsound {

// Accepts every class derived from the 3D entity, which makes the cast valid. An id of 0, a
// deleted object or one of another class gives null.
Qz3dEntity* EntityOf(QZ_ID id) {
    QzObject* o = id ? QzGetObject(id) : nullptr;
    return (o && QzIsChildClassOf(o, QZCID_3DENTITY)) ? static_cast<Qz3dEntity*>(o) : nullptr;
}

// Without an entity, position and direction are taken as world values. The caller's last is
// updated on the way out, so the same variable must be passed at each placing of one source.
void PlaceSource(zsnd::AudioSource* source, Qz3dEntity* entity, const WyVector& position, const WyVector& direction,
                 WyVector& last) {
    if (!source) return;
    WyVector world = position;
    WyVector front = direction;
    if (entity) {
        entity->Transform(&world, &position, nullptr);
        entity->TransformVector(&front, &direction, nullptr);
    }
    source->SetPosition3f(world.x, world.y, world.z);
    // The velocity is the distance covered since the last placing, not divided by time: from x =
    // 10 to x = 12 it is 2.
    source->SetVelocity3f(world.x - last.x, world.y - last.y, world.z - last.z);
    source->SetOrientation6f(front.x, front.y, front.z, 0.0f, 0.0f, 0.0f);
    last = world;
}

}  // namespace qzsound

namespace {
// Asks for exactly the wave sound class, unlike EntityOf, which takes derived classes too. Callers
// pass stored ids and must expect null for a sound that is gone.
QzWaveSound* WaveSound(QZ_ID id) {
    QzObject* o = QzGetObject(id);
    return o && o->GetClassID() == QZCID_WAVESOUND ? static_cast<QzWaveSound*>(o) : nullptr;
}

// Every wave sound of the engine.
template <typename F>
void ForEachWaveSound(F f) {
    int count = QzGetObjectsCountByClassID(QZCID_WAVESOUND);
    QZ_ID* ids = QzGetObjectsListByClassID(QZCID_WAVESOUND);
    if (!ids || count <= 0) return;
    // The ids are copied and looked up one by one, so f may change the engine's list or delete a
    // sound without upsetting the loop.
    std::vector<QZ_ID> copy(ids, ids + count);
    for (QZ_ID id : copy)
        if (QzWaveSound* w = WaveSound(id)) f(w);
}
}  // namespace

void QzSoundManager::AddPlayingSound(QZ_ID id) {
    if (!playing_) playing_ = new PlayingSet;
    playing_->ids.insert(id);
}

// Removing an id that is not in the set does nothing. PostProcess and OnQzReset walk a copy of the
// ids, so a sound may call this while they handle it.
void QzSoundManager::RemovePlayingSound(QZ_ID id) {
    if (playing_) playing_->ids.erase(id);
}

int QzSoundManager::IsPlayingSound(QZ_ID id) { return playing_ && playing_->ids.count(id) ? 1 : 0; }

namespace {
// The audio libraries' own messages go to the engine console rather than
// the terminal.
void AudioLibraryLine(const char* line) { QzOutputToConsole(line, 0); }
}  // namespace

QZERROR QzSoundManager::OnQzInit() {
    // Set before the first Create, so that messages from the probe reach the console as well.
    zsnd::SetLogSink(&AudioLibraryLine);
    zsnd::Audio3D* probe = nullptr;
    DWORD hardware = 0;
    // This first object exists only to ask for the hardware and is released before the real one is
    // made. The answer goes to the debug output and does not affect what follows.
    if (zsnd::Audio3D::Create(kDetectFeatures, &probe) == zsnd::A3D_OK && probe) {
        hardware = probe->GetHardwareCaps();
        probe->Release();
    }
    switch (hardware) {
    case 0:
        OutputDebugString("NO_AUDIO_HARDWARE\n");
        break;
    case 1:
        OutputDebugString("A3D_HARDWARE_DETECTED\n");
        break;
    case 2:
        OutputDebugString("GENERIC_HARDWARE_DETECTED\n");
        break;
    default:
        OutputDebugString("Audio Error\n");
        break;
    }
    // Starting without sound is a success, not an error. audio_ is not created, and the methods
    // that need it test for that.
    if (QzGetStartOptions() & QZSTART_NOSOUND) return 0;
    // A second start first gives up the sources, listener and geometry of the old audio object,
    // since they can't outlive it.
    if (audio_) OnQzEnd();
    zsnd::HRESULT r = zsnd::Audio3D::Create(kFeatures, &audio_);
    if (r != zsnd::A3D_OK || !audio_) {
        audio_ = nullptr;
        if (QzGetInterfaceMode())
            MessageBox(static_cast<HWND>(QzGetMainWindow()), "A3D Engine Initialization Failed", "Warning", MB_OK);
        return r;
    }
    audio_->SetCooperativeLevel(static_cast<HWND>(QzGetMainWindow()), 1);
    audio_->SetCoordinateSystem(1);
    // The pointer is nulled on failure because later code tests listener_, geometry_ and audio_
    // separately, each before its own use.
    if ((r = audio_->QueryListener(&listener_)) != zsnd::A3D_OK) {
        listener_ = nullptr;
        return r;
    }
    if ((r = audio_->QueryGeometry(&geometry_)) != zsnd::A3D_OK) {
        geometry_ = nullptr;
        return r;
    }
    geometry_->Enable(zsnd::A3D_OCCLUSIONS);
    // A negative type switches obstacles off: RenderObstacles and UpdateSoundTriangleList return
    // at once until a real attribute type is set.
    obstacleAttributeType_ = -1;
    // Sounds that already exist, for instance after OnQzEnd took their sources away, are loaded
    // again on the new audio object.
    ForEachWaveSound([](QzWaveSound* w) { w->Reload(); });
    return 0;
}

QZERROR QzSoundManager::OnQzEnd() {
    // The order matters: sources go first, then listener and geometry, and the audio object they
    // came from last. Each pointer is nulled after its release, so a second call finds nothing
    // left to release.
    ForEachWaveSound([](QzWaveSound* w) { w->ReleaseSource(); });
    // One-shot sources belong to the audio object: they go before it.
    ReleaseOneShots();
    if (listener_) listener_->Release();
    listener_ = nullptr;
    if (geometry_) geometry_->Release();
    geometry_ = nullptr;
    if (audio_) audio_->Release();
    audio_ = nullptr;
    return 0;
}

// Runs the frame's sound work between Clear and Flush: first the wave sounds, then the one-shots,
// then listener and obstacles if something is heard in 3D. Finished one-shots are removed after
// the Flush. The time spent goes into the statistics even when there is no audio object.
QZERROR QzSoundManager::PostProcess() {
    std::int64_t start = QzReadCounter();
    if (audio_) {
        audio_->Clear();
        bool active3d = false;
        if (playing_) {
            QzTimeManager* tm = QzGetTimeManager();
            std::uint32_t delta = tm ? tm->GetLastDeltaTime() : 0;
            // A copy, because the loop erases from the set and the sounds' own methods may do so
            // too.
            std::vector<QZ_ID> ids(playing_->ids.begin(), playing_->ids.end());
            for (QZ_ID id : ids) {
                QzWaveSound* w = WaveSound(id);
                // Here a sound leaves the set, either because its object is gone or because it has
                // stopped by itself.
                if (!w || !(w->IsPlaying() & zsnd::A3DSTATUS_PLAYING)) {
                    playing_->ids.erase(id);
                    continue;
                }
                std::uint32_t state = w->GetState();
                // Only a sound streamed from its file needs new data each frame; one marked
                // QZWAVE_WHOLE has nothing more to fetch.
                if ((state & QZWAVE_FILESTREAMING) && !(state & QZWAVE_WHOLE)) w->Refill();
                // The state is read again instead of reusing the value above, because Refill may
                // have run in between.
                if (w->GetState() & (QZWAVE_FADINGIN | QZWAVE_FADINGOUT)) w->AdvanceFade(delta);
                // A sound with the lowest type bit set is not placed in space, and alone it causes
                // no listener or obstacle work.
                if (!(w->GetType() & 1)) {
                    active3d = true;
                    w->UpdatePosition();
                }
            }
        }
        if (oneShots_) {
            for (auto& r : oneShots_->records) {
                if (Playing(r.source)) active3d = true;
                Qz3dEntity* e = qzsound::EntityOf(r.entity);
                // A source whose entity did not move stays where it is. If the entity was deleted,
                // the source plays on at its last place.
                if (e && (e->GetMoveableFlags() & kMoveableMoved))
                    qzsound::PlaceSource(r.source, e, r.position, r.direction, r.lastWorld);
            }
        }
        // Listener and obstacles matter only to sounds in space, so their cost is skipped when
        // none plays. The identity matrix replaces whatever UpdateSoundObstacle loaded last.
        if (active3d) {
            if (geometry_) geometry_->LoadIdentity();
            UpdateListener();
            RenderObstacles(false);
        }
        audio_->Flush();
        if (oneShots_) {
            auto& records = oneShots_->records;
            // The iterator advances only past records that are kept; erase already returns the
            // next one. The release must come before the erase, as the record holds the pointer.
            for (auto it = records.begin(); it != records.end();) {
                if (Playing(it->source)) {
                    ++it;
                    continue;
                }
                if (it->source) it->source->Release();
                it = records.erase(it);
            }
        }
    }
    std::int64_t frequency = QzGetCounterFrequency();
    // The test avoids a division by zero. The result is in milliseconds: 5000 counts at a
    // frequency of 1000000 give 5.
    if (frequency > 0)
        QzGetCurrentStats()->SoundTime =
            static_cast<float>(QzReadCounter() - start) * 1000.0f / static_cast<float>(frequency);
    return 0;
}

void QzSoundManager::UpdateListener() {
    Qz3dEntity* hearer = GetListener();
    // A hearer that did not move leaves the listener's settings and gListenerLast untouched.
    if (!listener_ || !hearer || !(hearer->GetMoveableFlags() & kMoveableMoved)) return;
    WyMatrix m;
    hearer->GetWorldMatrix(m);
    // Row 3 of the world matrix is the position. Further down, row 2 gives the direction the
    // hearer faces and row 1 its up direction.
    const WyVector at(m.m[3][0], m.m[3][1], m.m[3][2]);
    listener_->SetPosition3f(at.x, at.y, at.z);
    // As in PlaceSource, this is the step since the last update and not a speed per second.
    listener_->SetVelocity3f(at.x - gListenerLast.x, at.y - gListenerLast.y, at.z - gListenerLast.z);
    gListenerLast = at;
    listener_->SetOrientation6f(m.m[2][0], m.m[2][1], m.m[2][2], m.m[1][0], m.m[1][1], m.m[1][2]);
}

namespace {
// The list pointer an obstacle entity keeps in its attribute parameter.
zsnd::AudioList* StoredList(QzParameterOut* p) {
    zsnd::AudioList* list = nullptr;
    // The size is checked first because the parameter holds the pointer itself as raw bytes. A
    // missing or too small parameter reads as no list.
    if (p && p->GetDataSize() >= static_cast<int>(sizeof list)) p->GetValue(&list, 0);
    return list;
}
}  // namespace

void QzSoundManager::RenderObstacles(bool rebuildAll) {
    if (!geometry_ || obstacleAttributeType_ < 0) return;
    QzAttributeManager* am = QzGetAttributeManager();
    QzObjectArray* list = am ? am->GetAttributeListPtr(obstacleAttributeType_) : nullptr;
    if (!list) return;
    std::vector<QZ_ID> ids;
    // The array keeps its own cursor, so the ids are taken out in one go before work on the
    // entities can move it or change the array.
    for (list->Reset(); !list->EndOfList(); list->Next()) ids.push_back(list->GetDataId());
    for (QZ_ID id : ids) {
        Qz3dEntity* e = qzsound::EntityOf(id);
        if (!e) continue;
        zsnd::AudioList* triangles = nullptr;
        // The triangles are recorded with the entity's world matrix, so a move makes the stored
        // list out of date and it is built again. An entity that stayed put reuses its list.
        if (rebuildAll || (e->GetMoveableFlags() & kMoveableMoved))
            triangles = UpdateSoundTriangleList(e);
        else
            triangles = StoredList(QzObjectAttributes::GetAttributeParameter(e, obstacleAttributeType_));
        // A reset only rebuilds the lists; frames draw them.
        if (triangles && !rebuildAll) geometry_->CallList(triangles);
    }
}

// Sends the mesh as one normal and three vertices a face, so a box of 12 triangles makes 12
// normals and 36 vertices. UpdateSoundTriangleList calls it between the list's Begin and End, so
// that the triangles are recorded there.
void QzSoundManager::UpdateSoundObstacle(Qz3dEntity* entity) {
    if (!entity || !geometry_) return;
    WyMatrix world;
    entity->GetWorldMatrix(world);
    // With the world matrix loaded, normals and vertices can be passed exactly as the mesh stores
    // them.
    geometry_->LoadMatrix(&world.m[0][0]);
    geometry_->Begin(zsnd::A3D_TRIANGLES);
    // An entity without a mesh gives an empty Begin and End pair, and so an empty list.
    if (QzMesh* mesh = entity->GetCurrentMesh()) {
        const int faces = mesh->GetFaceCount();
        for (int f = 0; f < faces; ++f) {
            WyVector n;
            mesh->GetFaceNormal(f, &n);
            geometry_->Normal3f(n.x, n.y, n.z);
            int v[3] = {0, 0, 0};
            mesh->GetFaceVertexIndex(f, &v[0], &v[1], &v[2]);
            for (int k : v) {
                WyVector p;
                mesh->GetVertexPosition(k, &p);
                geometry_->Vertex3f(p.x, p.y, p.z);
            }
        }
    }
    geometry_->End();
}

zsnd::AudioList* QzSoundManager::UpdateSoundTriangleList(Qz3dEntity* entity) {
    if (!geometry_ || !entity || obstacleAttributeType_ < 0) return nullptr;
    QzParameterOut* p = QzObjectAttributes::GetAttributeParameter(entity, obstacleAttributeType_);
    // Without the attribute's parameter nothing could keep (and release)
    // the list.
    if (!p || p->GetDataSize() < static_cast<int>(sizeof(zsnd::AudioList*))) return nullptr;
    // The parameter holds the only reference kept here, so the old list must be released before
    // its pointer is overwritten.
    if (zsnd::AudioList* old = StoredList(p)) old->Release();
    zsnd::AudioList* list = nullptr;
    if (geometry_->NewList(&list) != zsnd::A3D_OK) list = nullptr;
    // Stored even when NewList failed: the null replaces the pointer just released, which a later
    // StoredList would otherwise return.
    p->SetValue(&list, static_cast<int>(sizeof list));
    if (!list) return nullptr;
    list->Begin();
    list->EnableBoundingVol();
    UpdateSoundObstacle(entity);
    list->End();
    return list;
}

// Keeps the id, not the pointer, so a deleted listener does not leave a dangling one. Null stores
// 0, which brings back the default of GetListener.
void QzSoundManager::SetListener(Qz3dEntity* entity) { listenerEntity_ = entity ? entity->GetID() : 0; }

Qz3dEntity* QzSoundManager::GetListener() {
    // When no listener was set, or the one set is gone, the player's viewpoint hears instead.
    if (Qz3dEntity* e = qzsound::EntityOf(listenerEntity_)) return e;
    return QzGetPlayerViewpoint();
}

// The manager takes over the caller's reference to the source and releases it when the sound ends.
// lastWorld should be the place the source was first given, since the first velocity is measured
// from it.
void QzSoundManager::AddOneShot(zsnd::AudioSource* source, QZ_ID entity, const WyVector& position,
                                const WyVector& direction, const WyVector& lastWorld) {
    if (!source) return;
    if (!oneShots_) oneShots_ = new OneShots;
    oneShots_->records.push_front({source, entity, position, direction, lastWorld});
}

int QzSoundManager::GetOneShotCount() const { return oneShots_ ? static_cast<int>(oneShots_->records.size()) : 0; }

// Index 0 is the newest one-shot, and indexes shift as sounds are added or finish. No reference is
// added for the caller, so the pointer holds only until the manager releases the record.
zsnd::AudioSource* QzSoundManager::GetOneShotSource(int index) {
    if (!oneShots_ || index < 0 || index >= GetOneShotCount()) return nullptr;
    return oneShots_->records[static_cast<std::size_t>(index)].source;
}

// Each source is stopped before the manager gives up its reference. The emptied container is kept
// for later one-shots, and calling this again does nothing.
void QzSoundManager::ReleaseOneShots() {
    if (!oneShots_) return;
    for (auto& r : oneShots_->records) {
        if (!r.source) continue;
        r.source->Stop();
        r.source->Release();
    }
    oneShots_->records.clear();
}

QZERROR QzSoundManager::PostClearAll() {
    // The sounds are only forgotten here, not stopped.
    if (playing_) playing_->ids.clear();
    // The records go, and their sources with them: nothing else holds them.
    ReleaseOneShots();
    obstacleAttributeType_ = -1;
    return 0;
}

namespace {
// Pauses (or resumes) every MIDI sound.
void PauseMidiSounds(bool pause) {
    // MIDI sounds are not in the playing set, so all of them are visited, including those that
    // were never started. Their results are ignored, which covers sounds without a player.
    int count = QzGetObjectsCountByClassID(QZCID_MIDISOUND);
    QZ_ID* ids = QzGetObjectsListByClassID(QZCID_MIDISOUND);
    for (int i = 0; ids && i < count; ++i)
        if (QzObject* o = QzGetObject(ids[i]))
            if (o->GetClassID() == QZCID_MIDISOUND) static_cast<QzMidiSound*>(o)->Pause(pause);
}
}  // namespace

QZERROR QzSoundManager::OnQzPause() {
    // The set is left as it is, so that OnQzPlay resumes the very sounds paused here.
    if (playing_)
        for (QZ_ID id : playing_->ids)
            if (QzWaveSound* w = WaveSound(id)) w->Pause();
    PauseMidiSounds(true);
    if (oneShots_)
        for (auto& r : oneShots_->records)
            if (r.source) r.source->Stop();
    return 0;
}

QZERROR QzSoundManager::OnQzPlay() {
    if (playing_)
        for (QZ_ID id : playing_->ids)
            if (QzWaveSound* w = WaveSound(id)) w->Resume();
    PauseMidiSounds(false);
    // The one-shot records survived the pause, so their sources can be started again, to play once
    // and not in a loop.
    if (oneShots_)
        for (auto& r : oneShots_->records)
            if (r.source) r.source->Play(zsnd::A3D_SINGLE);
    return 0;
}

QZERROR QzSoundManager::OnQzReset() {
    if (!audio_) return 0;
    audio_->Clear();
    if (playing_) {
        // The set is emptied before the sounds are stopped, so a StopNow that removes its own id
        // can't disturb this loop.
        std::vector<QZ_ID> ids(playing_->ids.begin(), playing_->ids.end());
        playing_->ids.clear();
        for (QZ_ID id : ids)
            if (QzWaveSound* w = WaveSound(id)) w->StopNow();
    }
    ReleaseOneShots();
    // Rebuilds the list of every obstacle, moved or not, so the next frames start from the current
    // positions.
    RenderObstacles(true);
    audio_->Flush();
    return 0;
}

// The values live in the audio object alone. Without one, the setter does nothing and the getter
// returns 0, which is also the answer when the call fails.
#define QZ_SOUND_SETTING(Set, Get, Call, CallGet)         \
    void QzSoundManager::Set(float v) {                   \
        if (audio_) audio_->Call(v);                      \
    }                                                     \
    float QzSoundManager::Get() {                         \
        float v = 0;                                      \
        if (audio_ && audio_->CallGet(&v) == 0) return v; \
        return 0;                                         \
    }
// The first two names are this class's methods, the last two the audio object's calls. They differ
// for distance, Doppler and gain, so check both pairs when adding a setting.
QZ_SOUND_SETTING(SetDistanceFactor, GetDistanceFactor, SetDistanceModelScale, GetDistanceModelScale)
QZ_SOUND_SETTING(SetUnitsPerMeter, GetUnitsPerMeter, SetUnitsPerMeter, GetUnitsPerMeter)
QZ_SOUND_SETTING(SetDopplerFactor, GetDopplerFactor, SetDopplerScale, GetDopplerScale)
QZ_SOUND_SETTING(SetEq, GetEq, SetEq, GetEq)
QZ_SOUND_SETTING(SetGlobalGain, GetGlobalGain, SetOutputGain, GetOutputGain)
QZ_SOUND_SETTING(SetPriorityBias, GetPriorityBias, SetPriorityBias, GetPriorityBias)
#undef QZ_SOUND_SETTING

void QzSoundManager::SetSoftwareSourcesNumber(unsigned long n) {
    if (audio_) audio_->SetNumFallbackSources(static_cast<DWORD>(n));
}

unsigned long QzSoundManager::GetSoftwareSourcesNumber() {
    DWORD n = 0;
    if (audio_ && audio_->GetNumFallbackSources(&n) == 0) return n;
    return 0;
}

int QzSoundManager::IsOcclusionAvailable() {
    return audio_ && audio_->IsFeatureAvailable(zsnd::A3D_OCCLUSIONS) ? 1 : 0;
}

int QzSoundManager::IsReflectionAvailable() {
    return audio_ && audio_->IsFeatureAvailable(zsnd::A3D_1ST_REFLECTIONS) ? 1 : 0;
}

// Case does not matter, so "WAV" finds "wav". The extension must otherwise be spelled as the
// readers report it.
int QzSoundManager::IsSupportedFileFormat(const char* extension) {
    if (!extension) return 0;
    for (const std::string& format : formats_)
        if (_stricmp(format.c_str(), extension) == 0) return 1;
    return 0;
}

int QzSoundManager::GetSupportedFileFormatCount() { return static_cast<int>(formats_.size()); }

// An index out of range gives an empty string, never null. The pointer belongs to formats_ and
// holds only while that list is unchanged.
const char* QzSoundManager::GetSupportedFileFormat(int index) {
    if (index < 0 || index >= static_cast<int>(formats_.size())) return "";
    return formats_[static_cast<std::size_t>(index)].c_str();
}

// Loads each library just long enough to ask which extensions it reads. GetSoundReader later loads
// the library again when a sound needs it.
QZERROR QzSoundManager::RegisterSoundReaders(const char* folder) {
    if (!folder) return 0;
    QzFileFinder finder(folder, kReaderPattern, 1);
    while (char* path = finder.Next()) {
        HMODULE module = LoadLibrary(path);
        if (!module) continue;
        auto count = reinterpret_cast<QzGetReaderExtensionCountFn>(GetProcAddress(module, "GetReaderExtensionCount"));
        auto extension = reinterpret_cast<QzGetReaderExtensionFn>(GetProcAddress(module, "GetReaderExtension"));
        // A library that lacks either function is not treated as a reader and is unloaded without
        // a message.
        if (count && extension) {
            try {
                int n = count();
                for (int i = 0; i < n; ++i) {
                    const char* ext = extension(i);
                    if (!ext) continue;
                    bool present = false;
                    for (const std::string& format : formats_) present = present || format == ext;
                    if (present) continue;
                    try {
                        // Copies the text, which is needed because ext may point into the library
                        // that is unloaded below.
                        formats_.emplace_back(ext);
                    } catch (const std::bad_alloc&) {
                        // Out of memory ends this library's list but keeps the extensions already
                        // added. Other exceptions reach the outer handler, which reports them;
                        // either way the library is freed and the search goes on.
                        break;
                    }
                }
            } catch (...) {
                QzOutputToConsole(kReaderError, 1);
            }
        }
        FreeLibrary(module);
    }
    return 0;
}

// Picks the reader by the text after the last dot, so "a.b.wav" asks for "wav". The libraries are
// asked in the order they are found, and the first that returns a reader wins. formats_ plays no
// part, and a name without a dot gives null.
QzSoundReader* QzSoundManager::GetSoundReader(const char* fileName) {
    if (!fileName) return nullptr;
    const char* dot = std::strrchr(fileName, '.');
    if (!dot) return nullptr;
    const char* plugins = QzGetPluginsPath();
    if (!plugins) return nullptr;
    // The folder is read at every lookup, so that a reader installed while
    // the engine runs is found by the next sound that needs it.
    QzFileFinder finder(plugins, kReaderPattern, 1);
    while (char* path = finder.Next()) {
        HMODULE module = LoadLibrary(path);
        if (!module) continue;
        if (auto create = reinterpret_cast<QzCreateReaderFn>(GetProcAddress(module, "CreateReader"))) {
            try {
                // The reader's code lives in its library, which stays loaded.
                if (QzSoundReader* reader = create(dot + 1)) return reader;
            } catch (...) {
                QzOutputToConsole(kReaderError, 1);
            }
        }
        // Reached only when this library gave no reader: it has no CreateReader, declined the
        // extension or threw. Nothing of it is in use then, so it can be unloaded.
        FreeLibrary(module);
    }
    return nullptr;
}
