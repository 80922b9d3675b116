// The single object manager: id table, class lists, deletion protocol,
// id remapping during loads and save marks during saves.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Qz2/QzErrors.h"
#include "Qz2/QzTypes.h"

class QzObjectArray;

class QzObjectManager {
public:
    QzObjectManager();
    ~QzObjectManager();
    QzObjectManager(const QzObjectManager&) = delete;
    QzObjectManager& operator=(const QzObjectManager&) = delete;

    QZ_ID RegisterObject(QzObject* object);
    // Clears the table entry of an id (the object's destructor calls it).
    void UnRegisterObject(QZ_ID id);

    QzObject* GetObject(QZ_ID id) const {
        if (id == 0 || id > highestId_) return nullptr;
        const Page* page = PageOf(id);
        return page ? page->objects[id & kPageMask] : nullptr;
    }
    QZ_ID GetHighestId() const { return highestId_; }
    // Where the table keeps the object of `id` (null for an id it has no
    // place for); read by nothing but requests for cache lines.
    const void* PlaceOf(QZ_ID id) const {
        if (id == 0 || id > highestId_) return nullptr;
        const Page* page = PageOf(id);
        return page ? &page->objects[id & kPageMask] : nullptr;
    }
    // The ids the table has room for: it grows by kTableGrowth whenever an
    // id reaches it, whatever of that room is kept in memory.
    std::uint32_t GetTableCapacity() const { return capacity_; }
    // The number of live objects.
    std::size_t GetLiveCount() const { return liveIds_.size(); }
    // Hands out the next `count` ids to no object, as if objects had taken
    // them and gone: what a long session leaves, without its objects.
    void SkipIds(std::uint32_t count);
    // 1 when `object` is a live object of the table.
    int IsLive(QzObject* object) const { return LiveId(object) != 0; }
    // The id of a live object, 0 for any other pointer (never read).
    QZ_ID LiveId(const QzObject* object) const;
    // The first live object named `name` whose id is above `after`, in id
    // order; null when there is none.
    QzObject* FirstNamed(const char* name, QZ_ID after) const;
    // The same among the objects whose class derives from `cid`.
    QzObject* FirstNamedOfClass(const char* name, QZ_CLASSID cid, QZ_ID after) const;
    // An object's name index follows its name (null: no name).
    void NameChanged(QZ_ID id, const char* before, const char* after);
    // Counts the names objects lost (renamed or destroyed): a search for a
    // free name may start where the last one ended while it is unchanged.
    std::uint64_t GetNameRemovals() const { return nameRemovals_; }
    int IsClearing() const { return clearing_; }

    // Class lists (classes 0 to 127); reading one flushes the pending id.
    int GetObjectsCountByClassID(QZ_CLASSID cid);
    QZ_ID* GetObjectsListByClassID(QZ_CLASSID cid);
    // Appends the ids of class `cid`, or with `derived` of every class that
    // derives from it, class by class; -1 for a null array.
    QZERROR GetObjectListByType(QZ_CLASSID cid, QzObjectArray* array, int derived);
    void FlushPending();

    QZERROR NotifyDelete(QZ_ID id, QzObject* exceptOwner);
    // Sends Notify(1, id, cid) to every live object from id `from` up but
    // `exceptOwner`, reading the highest id and the table at each step.
    void NotifyDeleteFrom(QZ_ID from, QZ_ID id, QZ_CLASSID cid, QzObject* exceptOwner);
    QZERROR DeleteObject(QZ_ID id);
    QZERROR DestroyObjectNotifyClasses(QZ_ID id, const std::uint32_t* classMask);
    // `holder` holds `held`: a deletion of `held` reaches `holder` when its
    // class acts on deletions by holding.
    void NoteHeld(QZ_ID held, QZ_ID holder);
    // Every deletion then goes to every live object in id order, as with
    // no index at all: the plain walk the indexes must agree with.
    void SetEveryObjectHearsDeletions(bool every) { everyHears_ = every; }
    // Puts an id on the free list (at most 8000 kept).
    void FreeId(QZ_ID id);

    void ClearAll();
    void DeleteAllObjects();

    // The remap answers for the indexes below `count`, the ids of live
    // objects being its indexes. An index, and the count, are the 32 bits of
    // an id, whatever int they read as.
    void BeginIdRemap(int count);
    // The same for a remap that is to set about `expected` entries (a file's
    // descriptors): its memory follows them, not `count`, whatever indexes
    // they name. At most 2^32 - 1 indexes are answered for.
    void BeginIdRemap(std::uint64_t count, std::size_t expected);
    void EndIdRemap();
    void SetRemappedId(QzObject* object, int fileIndex);
    // The same by the object's id (0: no object), for a caller that knows
    // it without reading the object.
    void SetRemappedObjectId(QZ_ID id, int fileIndex);
    QZ_ID RemapId(int fileIndex) const;
    int IsRemapping() const { return remapActive_; }

    void StartSaveMarks();
    void EndSaveMarks();
    void MarkSaved(QZ_ID id);
    int IsMarkedSaved(QZ_ID id) const;

    void FreeTexturesVideoMemory();

    static constexpr std::uint32_t kInitialCapacity = 1000;
    static constexpr std::uint32_t kTableGrowth = 100;
    static constexpr int kMaxFreeIds = 8000;

    struct DeleteProfile;

private:
    // What the manager knows of a live id beside its object: the class it
    // joined its class list with (-1 before it joined), its place in that
    // list and the deletions its Notify acts on (null: none kept).
    struct Slot {
        QZ_CLASSID cid = -1;
        std::uint32_t listAt = 0;
        const DeleteProfile* profile = nullptr;
    };
    // The ids of the objects of one class in order of entry. A removed id
    // leaves a 0 in its place, so that a removal moves nothing; the holes go
    // together before the list is next read, or once they are half of it.
    struct ClassList {
        std::vector<QZ_ID> ids;
        std::size_t holes = 0;
    };
    // The ids of the objects that noted holding an id, in id order (some
    // may hold it no longer), and the length at which the list is next rid
    // of objects that died or act otherwise. Apart from the slots, which a
    // deletion reads for every object it reaches.
    struct Holders {
        std::vector<QZ_ID> ids;
        std::size_t compactAt = 0;
    };
    // Same-named objects, all of them and by the class they joined with.
    struct NameIndex {
        std::set<QZ_ID> ids;
        std::vector<std::pair<QZ_CLASSID, std::set<QZ_ID>>> byClass;
        std::set<QZ_ID> unjoined;  // objects not yet in their class list
    };
    // A deletion being sent, told when its object dies during the walk.
    struct DeleteWalk {
        QZ_ID id;
        bool gone;
        DeleteWalk* outer;
    };
    // Ids of objects acting on deletions, in id order; an entry whose slot
    // no longer places it here stays until the list is compacted.
    struct ListenerList {
        std::vector<QZ_ID> ids;
        std::size_t stale = 0;
    };
    static constexpr int kEveryDeletion = QZCID_LASTBUILTIN + 1;

    // The table is kept in pages of ids, found through two levels: a fixed
    // array of groups, each group a page array. A page is made when one of
    // its ids is handed out or noted held, and goes (its group with its last
    // page) once it holds no live object and no holders, so that a long
    // session's memory follows its live objects, not every id it handed
    // out. Each id keeps its object, its slot, its holders (null: none
    // noted) and its save mark.
    static constexpr unsigned kPageBits = 8;
    static constexpr QZ_ID kPageIds = QZ_ID{1} << kPageBits;
    static constexpr QZ_ID kPageMask = kPageIds - 1;
    static constexpr unsigned kGroupBits = 12;
    static constexpr unsigned kGroupShift = kPageBits + kGroupBits;
    static constexpr std::uint64_t kGroupIdMask = (std::uint64_t{1} << kGroupShift) - 1;
    static constexpr QZ_ID kGroupPageMask = (QZ_ID{1} << kGroupBits) - 1;
    static constexpr std::size_t kGroups = std::size_t{1} << (32 - kGroupShift);
    struct Page {
        QzObject* objects[kPageIds] = {};
        Slot slots[kPageIds];
        Holders* holders[kPageIds] = {};
        std::uint8_t marks[kPageIds] = {};
        std::uint32_t pins = 0;  // live objects and holder lists
    };
    struct PageGroup {
        Page* pages[std::size_t{1} << kGroupBits] = {};
        std::uint32_t used = 0;  // pages made
    };
    // The page of `id`, null when it has none.
    Page* PageOf(QZ_ID id) const {
        const PageGroup* group = groups_[id >> kGroupShift];
        return group ? group->pages[(id >> kPageBits) & kGroupPageMask] : nullptr;
    }
    // The page of `id`, made when missing; null when memory runs out.
    Page* MakePage(QZ_ID id);
    // Frees the page of `id` when nothing pins it and no save marks it.
    void ReleasePage(QZ_ID id);
    // Calls visit(page, its first id) for every page, in id order.
    template <class Visit>
    void ForEachPage(Visit visit);
    // The slot of an id, a free one for an id without a page.
    const Slot& SlotOf(QZ_ID id) const {
        static constexpr Slot kFree{};
        const Page* page = PageOf(id);
        return page ? page->slots[id & kPageMask] : kFree;
    }
    Slot& LiveSlot(QZ_ID id) { return PageOf(id)->slots[id & kPageMask]; }
    // The holders of `id`, null when none were noted; made on request.
    Holders* HoldersOf(QZ_ID id) const;
    Holders* MakeHolders(QZ_ID id);
    void DropHolders(QZ_ID id);
    // The first id from `id` on whose page exists (above the highest id
    // when there is none); the last one down from `id` (0 when none).
    std::uint64_t NextPagedId(std::uint64_t id) const;
    std::uint64_t PrevPagedId(std::uint64_t id) const;
    // The sparse remap: open addressing on the index, kNoIndex when empty.
    struct RemapEntry {
        std::uint32_t index;
        QZ_ID id;
    };
    static constexpr std::uint32_t kNoIndex = ~std::uint32_t{0};
    QZ_ID FindRemapped(std::uint32_t index) const;
    bool SetSparseRemap(std::uint32_t index, QZ_ID id);
    bool GrowSparseRemap();

    void Join(QZ_ID id, QzObject* object, QZ_CLASSID cid);
    void SetProfile(QZ_ID id, const DeleteProfile* profile);
    static bool InProfile(const DeleteProfile* profile, int list);
    bool InList(QZ_ID id, int list) const;
    // Whether the object acts on some deletion by holding; on one of class
    // `cid` by holding.
    bool ActsByHolding(QZ_ID id) const;
    bool ActsHolding(QZ_ID id, QZ_CLASSID cid) const;
    void CompactHolders(Holders& holders);
    void AddToListeners(QZ_ID id, int list);
    void DropFromListeners(QZ_ID id, int list);
    void WalkListeners(const DeleteWalk& walk, QZ_CLASSID cid, QzObject* exceptOwner);
    void ResetSlots();
    void IndexName(NameIndex& index, QZ_ID id, bool add);
    void AppendToClassList(QZ_CLASSID cid, QZ_ID id);
    void RemoveFromClassList(QZ_CLASSID cid, QZ_ID id);
    // The list without holes, each object's place in it noted again.
    std::vector<QZ_ID>& ReadClassList(QZ_CLASSID cid);
    void FreeClassLists();
    void FreeFreeIds();
    void ZeroObjectCounters();

    std::uint32_t highestId_ = 0;
    std::uint32_t capacity_ = kInitialCapacity;
    PageGroup* groups_[kGroups] = {};
    QZ_ID pending_ = 0;
    ClassList classLists_[QZCID_TABLESIZE];
    // The remap is dense, indexed by the index, while its count is not far
    // beyond what it is to set; else sparse. The dense one is kept from one
    // remap to the next with every entry 0 between them, so that a remap
    // costs what it sets, not its count (a copy of one behavior remaps
    // within the ids of every object alive).
    std::vector<QZ_ID> remap_;
    std::vector<std::size_t> remapSet_;  // the entries the running remap set
    std::vector<RemapEntry> remapSparse_;
    std::size_t remapSparseUsed_ = 0;
    std::uint64_t remapLimit_ = 0;  // the running remap's count
    bool remapDense_ = true;
    int remapActive_ = 0;
    // While a save runs: the marks are those of the ids below the capacity
    // the save started with.
    bool marking_ = false;
    std::uint32_t marksLimit_ = 0;
    std::vector<QZ_ID> freeIds_;
    int clearing_ = 0;
    // Indexes kept beside the table, so that looking an object up by its
    // pointer or its name does not walk the table.
    std::unordered_map<const QzObject*, QZ_ID> liveIds_;
    std::unordered_map<std::string, NameIndex> named_;
    // Lists 0 to QZCID_LASTBUILTIN: objects acting on deletions of that
    // class; list kEveryDeletion: objects acting on every deletion.
    ListenerList listeners_[kEveryDeletion + 1];
    // Counts insertions before the end and compactions of the lists, the
    // holders' lists too: a walk finds its place again when it changed.
    std::uint64_t listenerMoves_ = 0;
    // False once a list could not grow; every deletion then goes to every
    // object.
    bool listenersKept_ = true;
    bool everyHears_ = false;
    DeleteWalk* walks_ = nullptr;
    // Counts the holders' lists made and dropped, and the pages let go: a
    // walk reads the deleted object's list, or a page, again only when
    // they changed.
    std::uint64_t holdersChanges_ = 0;
    std::uint64_t pageReleases_ = 0;
    std::uint64_t nameRemovals_ = 0;
};
