// Shared inside the behavior subsystem: chunk framing, the graph cache and
// the engine-wide scratch state of a graph pass.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "Qz2/QzBehavior.h"

// Animates a character (class 40) whose processing is automatic, through
// the scene layer; 1 when the animation ran. The behavior manager and the
// debug context call it for each object before its scripts.
int QzBehaviorAnimateCharacter(QzObject* object, QZ_CLASSID cid, float deltaTime);

// A new chunk of class `cid` holding `base` (deleted); null on failure.
QzStateChunk* QzBehaviorBeginChunk(QZ_CLASSID cid, QzStateChunk* base);

// Execution view of a graph, rebuilt after every structural change. It is
// one block of memory: the header with the behavior's first output steps,
// then the graph's link entries (each with its destination) and its
// members side by side, so that a pass reads a few neighbouring lines
// rather than one allocation each.
struct alignas(64) QzBehaviorGraphCache {
    // Where a link leads, as it was when the cache was built: the
    // destination IO and that IO's owner, so that a pass reaches them
    // without resolving ids.
    struct LinkTarget {
        QzBehaviorIO* target = nullptr;
        QzBehavior* owner = nullptr;
        QZ_ID ownerId = 0;

        // Where `io` leads now (null: nowhere).
        static LinkTarget Of(QzBehaviorIO* io) {
            QzBehavior* owner = io ? io->GetOwner() : nullptr;
            return {io, owner, owner ? io->GetOwnerID() : 0};
        }
        // The owner of `io`, the link's destination now: the one kept while
        // the link still leads to the same IO under the same owner id, else
        // resolved.
        QzBehavior* OwnerOf(QzBehaviorIO* io) const {
            return (io == target && io->GetOwnerID() == ownerId) ? owner : io->GetOwner();
        }
    };
    // One step of following an output: a link of the parent whose source
    // is the output (null for an output no link leaves), with where it led
    // when the cache was built. The steps of all outputs lie in one array, in
    // output order; an output's first step holds the number of its steps, so
    // that following a behavior's outputs reads one block and jumps from
    // output to output. (The count lies in the padding after the
    // destination's owner id.)
    struct OutputStep : LinkTarget {
        std::uint32_t steps = 0;  // on an output's first step, else 0
        QzBehaviorIO* output = nullptr;
        QzBehaviorLink* link = nullptr;
    };
    // A link of the graph beside the IO its activation comes from and where
    // it leads, so that the first phase reads one record a link without
    // going through the link first. `plan` says what the first phase may do
    // at once for it, settled when the cache is built (kLastOfSource,
    // kTargetIsSource).
    struct LinkEntry : LinkTarget {
        std::uint32_t plan = 0;  // in the padding after the owner id
        QzBehaviorLink* link = nullptr;
        QzBehaviorIO* source = nullptr;
    };
    // No later link of the graph has this link's source: the source may be
    // switched off as soon as this link has tested it.
    static constexpr std::uint32_t kLastOfSource = 0x1;
    // The destination is the source of some link of the graph: its
    // activation waits until every source has been tested.
    static constexpr std::uint32_t kTargetIsSource = 0x2;
    static constexpr std::size_t kInlineSteps = 2;

    // A cache with room for `links` links and `members` members after its
    // header; throws std::bad_alloc as `new` does.
    static QzBehaviorGraphCache* Make(std::size_t links, std::size_t members);
    static void Destroy(QzBehaviorGraphCache* cache);
    // Whether any behavior holds a cache now: while none does, a structural
    // change has none to drop below the changed graph.
    static bool AnyLive();
    // Counts the caches destroyed so far: a cache's address kept while
    // this count has not moved still leads to the same living cache.
    static std::uint64_t Destroyed();

    QzBehaviorGraphCache(const QzBehaviorGraphCache&) = delete;
    QzBehaviorGraphCache& operator=(const QzBehaviorGraphCache&) = delete;

    const OutputStep* OutputsBegin() const { return outputs; }
    const OutputStep* OutputsEnd() const { return outputs + outputCount; }
    void AddOutputStep(const OutputStep& step) {
        if (outputCount < kInlineSteps && moreOutputs.empty()) {
            inlineOutputs[outputCount++] = step;
            return;
        }
        if (moreOutputs.empty()) moreOutputs.assign(inlineOutputs, inlineOutputs + outputCount);
        moreOutputs.push_back(step);
        outputs = moreOutputs.data();
        outputCount = static_cast<std::uint32_t>(moreOutputs.size());
    }
    OutputStep& OutputAt(std::size_t i) { return outputs[i]; }
    std::size_t OutputCount() const { return outputCount; }

    std::span<LinkEntry> Links() { return {LinkRoom(), linkCount}; }
    std::span<const LinkEntry> Links() const { return {LinkRoom(), linkCount}; }
    std::span<QzBehavior* const> Members() const { return {MemberRoom(), memberCount}; }
    // The bytes of the block up to its last member.
    std::size_t UsedBytes() const {
        return sizeof(QzBehaviorGraphCache) + linkRoom * sizeof(LinkEntry) + memberCount * sizeof(QzBehavior*);
    }
    // Within the room Make gave.
    void AddLink(const LinkEntry& entry) { LinkRoom()[linkCount++] = entry; }
    void AddMember(QzBehavior* member) { MemberRoom()[memberCount++] = member; }

    // The output steps come first: following a block reads the start of its
    // cache (most blocks have one or two steps, kept here; the first ends
    // the first line).
    OutputStep* outputs = inlineOutputs;
    std::uint32_t outputCount = 0;
    std::uint32_t linkCount = 0;
    std::uint32_t memberCount = 0;
    std::uint32_t linkRoom = 0;
    OutputStep inlineOutputs[kInlineSteps];
    std::vector<OutputStep> moreOutputs;

private:
    explicit QzBehaviorGraphCache(std::size_t links) : linkRoom(static_cast<std::uint32_t>(links)) {}
    ~QzBehaviorGraphCache() = default;
    LinkEntry* LinkRoom() const { return reinterpret_cast<LinkEntry*>(const_cast<QzBehaviorGraphCache*>(this) + 1); }
    QzBehavior** MemberRoom() const { return reinterpret_cast<QzBehavior**>(LinkRoom() + linkRoom); }
};
static_assert(sizeof(QzBehaviorGraphCache::OutputStep) == 40 && sizeof(QzBehaviorGraphCache::LinkEntry) == 40 &&
              sizeof(QzBehaviorGraphCache) == 128);
static_assert(sizeof(QzBehaviorGraphCache) % alignof(QzBehaviorGraphCache::LinkEntry) == 0);
static_assert(alignof(QzBehavior*) <= alignof(QzBehaviorGraphCache::LinkEntry));

// The graph pass's inner steps, kept out of the public class.
// A list of a behavior's whose ids the behavior is noted as holding, and
// every id entering it later (null stays null).
template <class List>
List* QzHeldList(List* list, QZ_ID holder) {
    if (list) list->HeldBy(holder);
    return list;
}

// Drops the graph cache of every behavior: a deleted input, output or link
// may be in any of them.
void QzDropEveryGraphCache();

struct QzBehaviorExecution {
    static void DropGraphCache(QzBehavior* b) {
        QzBehaviorGraphCache::Destroy(b->cache_);
        b->cache_ = nullptr;
    }
    struct Pass;
    struct Passes;
    // Runs the execution stack of the innermost open pass, by priority,
    // opening a pass for each nested graph met and closing it once its stack
    // is done, until the stack of the pass that `passes` (a Passes) began
    // with is done.
    static void RunStack(void* passes);
    // Opens a pass of `graph` (its first phase run and its stack built),
    // started at `start`.
    static void OpenPass(QzBehavior* graph, std::int64_t start);
    // Closes the innermost pass; answers its graph's EndOfPass.
    static int ClosePass();
    // The building-block step of QzBehavior::Execute for a block while
    // profiling is off, run by a pass without a nested call of Execute and
    // without a guard of its own. False when the block needs Execute itself
    // (nothing was done). Defined beside the stack loop, its one caller.
    static inline bool RunBlock(Passes& passes, QzBehavior* b);
    // QzBehavior::FollowOutputs, inlined into the stack loop.
    static inline void Follow(QzBehavior* graph, QzBehavior* child);
    // Where the memory a pass of a graph starts with lies: the graph's two
    // groups of fields that a pass reads and its cache. Kept from one frame
    // to the next to be asked for ahead, never read through.
    struct PassLines {
        const void* fields[2] = {};
        const void* cache = nullptr;
        std::uint32_t cacheBytes = 0;
    };
    static PassLines LinesOf(const QzBehavior* graph);
    // Asks for every line of `lines`; the memory may have gone since.
    static void Prefetch(const PassLines& lines);
    // Asks for the links of the graph whose cache is `cache` (null:
    // nothing), whose lines the first phase of its next pass reads and no
    // block touches (the first phase asks for the IOs they join side by
    // side, Execute for the members' flags).
    static void PrefetchLinks(const QzBehaviorGraphCache* cache);
    // A block whose code failed: the report, the block deactivated, the
    // time as Execute adds it.
    static void BlockFailed(QzBehavior* b, const char* failure);
    // A block's step: its pre-execute callback, its function and its
    // post-execute callback, each made by `call` (given what to run);
    // answers null with the function's result in `result`, else the text of
    // the failure that ended the step. With `catchAll` false, exceptions of
    // unknown kinds pass through (`deltaTime` is read when the function is
    // called). Defined beside its two callers.
    template <class Call>
    static inline const char* StepBlock(QzBehavior* b, const int& deltaTime, bool catchAll, int& result, Call call);
    // The block's step under the fault translator; a failure is reported
    // ("Execution") and answers 0.
    static int CallBlock(QzBehavior* b, int deltaTime, bool catchAll);
    // Walks `top` and every behavior nested in it as calls nested a level a
    // behavior would, with the behaviors open on a stack of their own, so that
    // scripts of any depth are walked in one frame: `enter(b)` before the
    // sub-behaviors of `b` (which are walked only when it answers true, and
    // read again at each step, in their list's order), `leave(b)` after them.
    // A behavior listed among its own sub-behaviors is not entered again.
    template <class Enter, class Leave>
    static void WalkNested(QzBehavior* top, Enter enter, Leave leave) {
        struct Open {
            QzBehavior* b;
            int next;
        };
        std::vector<Open> open;
        if (top && enter(top)) open.push_back({top, 0});
        while (!open.empty()) {
            Open& o = open.back();
            if (o.b->subBehaviors_ && o.next < o.b->subBehaviors_->GetCount()) {
                auto* s = static_cast<QzBehavior*>(o.b->subBehaviors_->Seek(o.next++));
                if (s && s != o.b && enter(s)) open.push_back({s, 0});
                continue;
            }
            QzBehavior* done = o.b;
            open.pop_back();
            leave(done);
        }
    }
};
