// UI objects of the authoring application: CUIKObject, the base of every
// object of the UI layer (class id, object id, name, reference count), and
// CUIKObjectManager, whose one instance TheObjectManager hands out object ids
// and resolves them. Other parts keep UI objects by id and resolve the id at
// each use, so that a released object resolves to null, never to freed memory.
//
// All of it runs on the GUI thread; nothing is locked.
#pragma once

#include <cstdint>

// UI class ids stored by the constructors (0xC0000000 + n).
enum : std::uint32_t {
    UIK_CLASS_OBJECT = 0xC0000000,
    UIK_CLASS_ACTION = 0xC0000002,
    UIK_CLASS_NOTIFICATION = 0xC0000004,
    UIK_CLASS_RECEIVER = 0xC0000005,
    UIK_CLASS_EDITOR = 0xC0000006,
    UIK_CLASS_VIEW = 0xC0000007,
    UIK_CLASS_ENTITYSET = 0xC0000008,
    UIK_CLASS_ENTITY = 0xC000000A,
    UIK_CLASS_ACTIONMANAGER = 0xC0000013,
    UIK_CLASS_NOTIFICATIONCENTER = 0xC0000014,
    UIK_CLASS_SETUPEDITOR = 0xC0000024,
    UIK_CLASS_SETUPVIEW = 0xC0000029,
    UIK_CLASS_WINDOW = 0xC0000049,
    UIK_CLASS_FRAME = 0xC0000050,
    UIK_CLASS_MAINWINDOW = 0xC0000051,
    UIK_CLASS_STATUSBAR = 0xC0000052,
    UIK_CLASS_MENUBAR = 0xC0000053,
    UIK_CLASS_DIALOGWINDOW = 0xC0000056,  // also the ghost-line drawer
    UIK_CLASS_GRAPHICITEM = 0xC0000057,
    UIK_CLASS_BUTTON = 0xC0000058,
    UIK_CLASS_COMBOBOX = 0xC0000059,  // also the edit wrapper
    UIK_CLASS_MENUBUTTON = 0xC0000060,
    UIK_CLASS_POPUPMENU = 0xC0000061,
    UIK_CLASS_LISTCTRL = 0xC0000064,
    UIK_CLASS_SLIDER = 0xC0000065,
    UIK_CLASS_TABBAR = 0xC0000066,
    UIK_CLASS_GDIMANAGER = 0xC0000079,
    UIK_CLASS_CONTROL = 0xC0000084,  // the control base of the derivation table
};
// The schematic graph nodes keep their schematic type code in the class id
// and live in the second id table.
constexpr std::uint32_t UIK_GRAPHNODE_CLASS = 268;

class CUIKObject {
public:
    // Registers the object: in the graph-node table when `graphNodeTable` is
    // non-zero, else in the first table. The name is copied (null: none).
    explicit CUIKObject(const char* name = nullptr, int graphNodeTable = 0);
    explicit CUIKObject(int graphNodeTable);
    CUIKObject(const CUIKObject&) = delete;
    CUIKObject& operator=(const CUIKObject&) = delete;

    // Slots in this order; the windows, editors and views extend the table.
    virtual ~CUIKObject();
    // Subtracts one; at zero the object destroys itself and answers 0, else
    // answers the new count.
    virtual int Release();
    virtual void SetName(const char* name);
    // The name itself (not a copy), null when unnamed.
    virtual const char* GetName();
    // A plain CUIKObject with the same name and class id under a new id.
    virtual CUIKObject* Clone();
    // The buffer image (little-endian): class id, object id, name length n
    // with its zero (0: no name), the name. Answers 12 + n; a null buffer
    // only answers the size.
    virtual int SaveToBuffer(void* buffer);
    // Takes the name of a buffer image: -3 for a null buffer, -8 when the
    // image does not fit the size or its name is not terminated; 0.
    virtual int Load(int size, const void* buffer);

    // Adds one reference; answers the count as it was before.
    int AddRef();
    int GetRefCount() const { return refCount_; }
    int GetID() const { return id_; }
    void SetID(int id) { id_ = id; }
    std::uint32_t GetClassID() const { return classId_; }
    void SetClassID(std::uint32_t id) { classId_ = id; }
    // Entity sets keep here the object they are dragged from; not owned.
    CUIKObject* GetSource() const { return source_; }
    void SetSource(CUIKObject* source) { source_ = source; }

private:
    std::uint32_t classId_ = UIK_CLASS_OBJECT;
    int id_ = 0;
    char* name_ = nullptr;
    int refCount_ = 1;
    CUIKObject* source_ = nullptr;
};

class CUIKObjectManager {
public:
    CUIKObjectManager();
    // Destroys every object still registered in either table.
    ~CUIKObjectManager();
    CUIKObjectManager(const CUIKObjectManager&) = delete;
    CUIKObjectManager& operator=(const CUIKObjectManager&) = delete;

    // Hands out the next id (ids are never reused) and stores the object.
    int RegisterObject(CUIKObject* object) { return first_.Register(object); }
    int RegisterGraphNode(CUIKObject* node) { return second_.Register(node); }
    void UnregisterObject(CUIKObject* object) { first_.Unregister(object); }
    void UnregisterGraphNode(CUIKObject* node) { second_.Unregister(node); }
    // Null for an id out of range or whose object is gone.
    CUIKObject* GetObject(int id) const { return first_.Get(id); }
    CUIKObject* GetGraphNode(int id) const { return second_.Get(id); }
    // The first registered object with exactly that name; null when none.
    CUIKObject* FindObjectByName(const char* name) const { return first_.FindByName(name); }
    CUIKObject* FindGraphNodeByName(const char* name) const { return second_.FindByName(name); }
    int GetFirstFreeID() const { return first_.FirstFree(); }
    int GetFirstFreeGraphNodeID() const { return second_.FirstFree(); }
    int GetNextID() const { return first_.count + 1; }
    int GetNextGraphNodeID() const { return second_.count + 1; }
    // Moves a registered object to a free id of its table: 1 done, 0 refused.
    int ChangeObjectID(CUIKObject* object, int id) { return first_.Change(object, id); }
    int ChangeGraphNodeID(CUIKObject* node, int id) { return second_.Change(node, id); }
    // Destroys every object of the table, whatever its count, and starts a
    // fresh table.
    int ClearFirstTable();
    void ClearSecondTable();

    // Number of entries the table holds (it doubles when an id reaches it).
    int GetCapacity() const { return first_.capacity; }
    int GetGraphNodeCapacity() const { return second_.capacity; }
    // Counts the graph nodes that left their ids (gone, moved to another id,
    // the table cleared): a look-up of ids kept beside the nodes they named
    // stands while the count does.
    std::uint64_t GetGraphNodeLosses() const { return second_.losses; }

    static constexpr int kInitialCapacity = 1000;

private:
    // Ids live in chunks of kChunk entries, found by the id's high bits.
    // Ids are never handed out twice, so a table's ids only grow (one a send
    // by id for the notification each send makes); a chunk whose ids have
    // all been handed out and whose objects are all gone is taken out and
    // kept for the ids to come, so that a run of short-lived objects keeps
    // using the same few chunks rather than new memory for every id.
    struct Table {
        static constexpr int kChunkBits = 10;
        static constexpr int kChunk = 1 << kChunkBits;
        struct Chunk {
            int live;  // entries not null
            CUIKObject* entries[kChunk];
        };
        Chunk** chunks = nullptr;  // one for each kChunk ids below capacity; null when none is held
        int count = 0;             // highest id handed out
        int capacity = 0;          // always above count
        std::uint64_t losses = 0;
        static constexpr int kSpares = 2;
        Chunk* spares[kSpares] = {};
        int spareCount = 0;
        void Reset();
        void FreeAll();
        int Register(CUIKObject* object);
        void Unregister(CUIKObject* object);
        // Two indexes after a range test.
        CUIKObject* Get(int id) const { return chunks && id >= 0 && id <= count ? At(id) : nullptr; }
        CUIKObject* At(int id) const {
            const Chunk* c = chunks[id >> kChunkBits];
            return c ? c->entries[id & (kChunk - 1)] : nullptr;
        }
        // Stores into the entry (its chunk made when there is none) and
        // keeps the chunk's count of objects.
        void Put(int id, CUIKObject* object);
        // Takes out the chunk of the id when all its ids are handed out
        // and none of its objects is left.
        void ReleaseIfDone(int id);
        CUIKObject* FindByName(const char* name) const;
        int FirstFree() const;
        int Change(CUIKObject* object, int id);
        void DestroyAll();
    };
    Table first_;
    Table second_;
};

// The one object manager, constructed at program start.
extern CUIKObjectManager TheObjectManager;

// 1 when the class id equals the base, when the base is the object class and
// the class id is not 0, or when the pair stands in the fixed derivation
// table of the framework; else 0 (always 0 for a class id of 0).
int IsUIClassDerivedFrom(std::uint32_t classId, std::uint32_t baseId);
// FALSE for null; else whether the object's class is or derives from the class.
int IsUIObjectOfClass(CUIKObject* object, std::uint32_t classId);
// The UI object registered under an id in the first table, or null.
CUIKObject* GetUIObjectByID(int id);
