// Running behaviors: building blocks under the fault translator, the graph
// pass with its priority stack and delayed links, callbacks and the console
// reports of failures inside behavior code.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzBehaviorDebug.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzScene.h"
#include "behavior/QzBehaviorPrivate.h"
#include "core/QzSettingsPrivate.h"
#include "sys/guard.h"

namespace {

// Engine-wide scratch of a graph's first phase: the positions of the links
// whose destinations wait until every link is tested. Unlike a fixed array
// it grows, so a graph from a file with many such links cannot overrun it.
std::vector<std::uint32_t> gTargets;

// Engine-wide scratch of building a graph's execution stack.
std::vector<QzBehavior*> gStacked;

// Puts the link at `position` (of `links`) at `index` of the waiting list.
void WaitForFirstPhase(std::size_t index, std::uint32_t position, std::size_t links) {
    if (gTargets.size() < links) gTargets.resize(links);
    gTargets[index] = position;
}

constexpr std::size_t kReportSize = 512;

// Lists of links active in N frames given back by graphs, kept for the next
// graph that queues a delayed link: a looping graph queues one every frame.
// A list given back holding one link keeps its node, which the next list of
// one link reuses (the id written over), so that such a loop allocates
// nothing. Never destroyed, so that a graph run at exit still finds them.
constexpr std::size_t kSpareLinkLists = 64;
struct SpareLinkLists {
    std::vector<QzObjectArray*> empty;
    std::vector<QzObjectArray*> holding;  // one stale node each
};
SpareLinkLists& Spares() {
    static auto* spares = new SpareLinkLists;
    return *spares;
}

// An empty list.
QzObjectArray* TakeLinkList() {
    SpareLinkLists& spares = Spares();
    QzObjectArray* list = nullptr;
    if (!spares.empty.empty()) {
        list = spares.empty.back();
        spares.empty.pop_back();
    } else if (!spares.holding.empty()) {
        list = spares.holding.back();
        spares.holding.pop_back();
        list->Clear();
    } else {
        list = CreateQzObjectArray();
    }
    return list;
}

// TakeLinkListOf when no holding node is kept: a list taken and the link
// added. Out of line so that the common path stays inline.
[[gnu::noinline]] QzObjectArray* NewLinkListOf(QzBehaviorLink* link) {
    QzObjectArray* list = TakeLinkList();
    if (list) list->InsertRear(link);
    return list;
}
// A list holding `link` alone: on a kept node if there is one (its id
// written over), else a new one. Null when no list can be made.
inline QzObjectArray* TakeLinkListOf(QzBehaviorLink* link) {
    std::vector<QzObjectArray*>& holding = Spares().holding;
    if (holding.empty()) return NewLinkListOf(link);
    QzObjectArray* list = holding.back();
    holding.pop_back();
    list->Reset();
    list->SetDataId(link->GetID());
    return list;
}

void GiveBackLinkList(QzObjectArray* list) {
    if (!list) return;
    list->HeldBy(0);
    SpareLinkLists& spares = Spares();
    const bool holding = list->GetCount() == 1;
    if (!holding) list->Clear();
    std::vector<QzObjectArray*>& pool = holding ? spares.holding : spares.empty;
    if (pool.size() < kSpareLinkLists) {
        try {
            pool.push_back(list);
            return;
        } catch (const std::bad_alloc&) {
            // No room to keep it: the list goes.
        }
    }
    DeleteQzObjectArray(list);
}

// Appends to a bounded report; text beyond the buffer is dropped.
struct Report {
    char text[kReportSize] = {};
    std::size_t length = 0;
    void Add(const char* s) {
        if (!s) return;
        while (*s && length + 1 < kReportSize) text[length++] = *s++;
        text[length] = '\0';
    }
};

QzBehavior* Topmost(QzBehavior* b) {
    QzBehavior* top = b;
    for (QzBehavior* p = b->GetParent(); p; p = p->GetParent()) top = p;
    return top;
}

const char* const kMessageNames[] = {"Pre Save",
                                     "Delete",
                                     "Attach",
                                     "Detach",
                                     "Pause",
                                     "Resume",
                                     "Pre Execute",
                                     "Post Execute",
                                     "Reset",
                                     "Post Save",
                                     "Load",
                                     "Parameters Edition",
                                     "Settings Edition",
                                     "Read State",
                                     "New Scene",
                                     "Activate Script",
                                     "Deactivate Script"};

}  // namespace

const char* QzBehaviorMessageName(int message) {
    if (message < 1 || message > 17) return "Execution";
    return kMessageNames[message - 1];
}

const char* QzBehaviorFaultText(std::uint32_t code) {
    switch (code) {
    case 0xC0000005u:
        return "Error";
    case 0xC000001Du:
        return "Illegal Instruction";
    case 0xC0000094u:
        return "Integer Divide by 0";
    default:
        return "Exception Error";
    }
}

void FormatBehaviorErrorReport(QzBehavior* behavior, const char* text, const char* context, int ownerLine,
                               int scriptLine) {
    if (!behavior) return;
    Report r;
    QzBehavior* script = scriptLine ? Topmost(behavior) : nullptr;
    r.Add(behavior->GetName() ? behavior->GetName() : "Unnamed Behavior");
    r.Add("=>");
    r.Add(text);
    if (context) {
        r.Add("(");
        r.Add(context);
        r.Add(")");
    }
    if (scriptLine) {
        r.Add("\n");
        if (!script) {
            r.Add("Not within a script");
        } else {
            r.Add("Script:");
            r.Add(script->GetName() ? script->GetName() : "Unnamed Script");
        }
    }
    if (ownerLine) {
        r.Add("\n");
        QzBeObject* owner = (script ? script : behavior)->GetOwner();
        if (!owner) {
            r.Add("Not applied to any object");
        } else {
            r.Add("Owner:");
            r.Add(owner->GetName() ? owner->GetName() : "Unnamed Owner");
        }
    }
    QzOutputToConsole(r.text, 1);
}

void ReportBehaviorError(QzBehavior* behavior, const char* text, int message, int ownerLine, int scriptLine) {
    FormatBehaviorErrorReport(behavior, text, QzBehaviorMessageName(message), ownerLine, scriptLine);
}

void ReportInfiniteLoop(QzBehavior* behavior) {
    if (!behavior) return;
    if (!behavior->GetName()) {
        QzOutputToConsole("ERROR : Infinite Loop Detected. Object ? : In Behavior ?", 1);
        return;
    }
    QzBeObject* owner = behavior->GetOwner();
    const char* ownerName = (owner && owner->GetName()) ? owner->GetName() : "?";
    char text[kReportSize];
    std::snprintf(text, sizeof text, "ERROR : Infinite Loop Detected. Object %s : In Behavior %s:", ownerName,
                  behavior->GetName());
    QzOutputToConsole(text, 1);
}

// ---- callbacks ----

int QzBehavior::CallCallbackFunction(int message, void* argument) {
    lastCallbackFaulted_ = 0;
    if (!callback_) return -1;
    if (!argument) argument = callbackArgument_;
    long result = -1;
    QzBehaviorCallback callback = callback_;
    try {
        zsys::CallTranslatingFaults([&] { result = callback(message, this, argument); });
    } catch (unsigned int code) {
        lastCallbackFaulted_ = 1;
        ReportBehaviorError(this, QzBehaviorFaultText(code), message, 1, 1);
        return -1;
    } catch (const char* text) {
        lastCallbackFaulted_ = 1;
        ReportBehaviorError(this, text, message, 1, 1);
        return -1;
    }
    return static_cast<int>(result);
}

int QzBehavior::CallSubBehaviorsCallbackFunction(QzGUID guid, int message, void* argument) {
    // Those nested in a behavior are called before it; each answers its own
    // call when its prototype is asked for, else the last answer of 0 or
    // more among those nested in it (-1 for none).
    std::vector<int> open;
    int answer = -1;
    QzBehaviorExecution::WalkNested(
        this,
        [&open](QzBehavior*) {
            open.push_back(-1);
            return true;
        },
        [&](QzBehavior* b) {
            int r = open.back();
            open.pop_back();
            if (guid.IsNull() || guid == b->prototype_) r = b->CallCallbackFunction(message, argument);
            if (open.empty())
                answer = r;
            else if (r >= 0)
                open.back() = r;
        });
    return answer;
}

void QzBehavior::NotifyEdition() {
    if ((callbackMask_ & QZCBMASK_EDITED) && callback_) CallCallbackFunction(QZCB_EDITED, nullptr);
}

void QzBehavior::NotifySettingsEdition() {
    if ((callbackMask_ & QZCBMASK_SETTINGSEDITED) && callback_) CallCallbackFunction(QZCB_SETTINGSEDITED, nullptr);
}

// ---- graph cache ----

namespace {
// The caches alive: editing a graph never played walks no members to drop
// theirs (pasting 500 blocks walked the script's members 1,000 times).
std::atomic<std::size_t> gLiveGraphCaches{0};
std::atomic<std::uint64_t> gDestroyedGraphCaches{0};
}  // namespace

QzBehaviorGraphCache* QzBehaviorGraphCache::Make(std::size_t links, std::size_t members) {
    const std::size_t bytes = sizeof(QzBehaviorGraphCache) + links * sizeof(LinkEntry) + members * sizeof(QzBehavior*);
    void* block = ::operator new (bytes, std::align_val_t{alignof(QzBehaviorGraphCache)});
    auto* cache = new (block) QzBehaviorGraphCache(links);
    gLiveGraphCaches.fetch_add(1, std::memory_order_relaxed);
    return cache;
}

void QzBehaviorGraphCache::Destroy(QzBehaviorGraphCache* cache) {
    if (!cache) return;
    cache->~QzBehaviorGraphCache();
    ::operator delete (cache, std::align_val_t{alignof(QzBehaviorGraphCache)});
    gLiveGraphCaches.fetch_sub(1, std::memory_order_relaxed);
    gDestroyedGraphCaches.fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t QzBehaviorGraphCache::Destroyed() { return gDestroyedGraphCaches.load(std::memory_order_relaxed); }

bool QzBehaviorGraphCache::AnyLive() { return gLiveGraphCaches.load(std::memory_order_relaxed) != 0; }

namespace {
// What the first phase may do at once for each link: switch its source off
// when no later link tests that source, and activate its destination when
// no link tests that destination (else it waits until all are tested).
void PlanFirstPhase(std::span<QzBehaviorGraphCache::LinkEntry> links) {
    if (links.empty()) return;
    // The links' sources in order of address, each with its last link; in
    // scratch kept by the engine, which a fault (a stack overflow in deeply
    // nested graphs) cannot leave allocated, as it skips destructors.
    static std::vector<std::pair<QzBehaviorIO*, std::size_t>> sources;
    sources.clear();
    for (std::size_t i = 0; i < links.size(); ++i) sources.emplace_back(links[i].source, i);
    std::sort(sources.begin(), sources.end());
    for (std::size_t k = 0; k < sources.size(); ++k)
        if (k + 1 == sources.size() || sources[k + 1].first != sources[k].first)
            links[sources[k].second].plan |= QzBehaviorGraphCache::kLastOfSource;
    for (QzBehaviorGraphCache::LinkEntry& entry : links) {
        if (!entry.target) continue;
        auto found = std::lower_bound(sources.begin(), sources.end(), std::make_pair(entry.target, std::size_t{0}));
        if (found != sources.end() && found->first == entry.target) entry.plan |= QzBehaviorGraphCache::kTargetIsSource;
    }
}
}  // namespace

void QzBehavior::BuildOwnGraphCache() {
    QzBehaviorGraphCache::Destroy(cache_);
    cache_ = nullptr;
    // The lists' counts include ids whose objects died: room enough.
    const auto members = static_cast<std::size_t>(subBehaviors_ ? subBehaviors_->GetCount() : 0);
    const auto links = static_cast<std::size_t>(links_ ? links_->GetCount() : 0);
    cache_ = QzBehaviorGraphCache::Make(links, members);
    if (subBehaviors_)
        for (subBehaviors_->Reset(); !subBehaviors_->EndOfList(); subBehaviors_->Next())
            if (auto* s = static_cast<QzBehavior*>(subBehaviors_->GetData())) cache_->AddMember(s);
    if (links_)
        for (links_->Reset(); !links_->EndOfList(); links_->Next())
            if (auto* l = static_cast<QzBehaviorLink*>(links_->GetData())) {
                l->cachedIn = l->GetInBehaviorIO();
                l->cachedOut = l->GetOutBehaviorIO();
                cache_->AddLink({QzBehaviorGraphCache::LinkTarget::Of(l->cachedOut), 0, l, l->cachedIn});
            }
    PlanFirstPhase(cache_->Links());
    QzBehavior* parent = GetParent();
    QzObjectArray* parentLinks = parent ? parent->links_ : nullptr;
    for (outputs_.Reset(); !outputs_.EndOfList(); outputs_.Next()) {
        auto* out = static_cast<QzBehaviorIO*>(outputs_.GetData());
        if (!out) continue;
        const std::size_t first = cache_->OutputCount();
        if (parentLinks)
            for (int i = 0; i < parentLinks->GetCount(); ++i) {
                auto* l = static_cast<QzBehaviorLink*>(parentLinks->Seek(i));
                if (!l || l->GetInID() != out->GetID()) continue;
                cache_->AddOutputStep({QzBehaviorGraphCache::LinkTarget::Of(l->GetOutBehaviorIO()), 0, out, l});
            }
        if (cache_->OutputCount() == first) cache_->AddOutputStep({{}, 0, out, nullptr});
        cache_->OutputAt(first).steps = static_cast<std::uint32_t>(cache_->OutputCount() - first);
    }
}

void QzBehavior::BuildGraphCache() {
    // Each member without a cache gets one after its graph, in the members'
    // order, a member's own members before the next member; the members
    // still to build wait on a stack of their own.
    BuildOwnGraphCache();
    std::vector<QzBehavior*> pending;
    auto push = [&pending](QzBehavior* graph) {
        const std::span<QzBehavior* const> members = graph->cache_->Members();
        for (auto m = members.rbegin(); m != members.rend(); ++m)
            if (*m != graph) pending.push_back(*m);
    };
    push(this);
    while (!pending.empty()) {
        QzBehavior* s = pending.back();
        pending.pop_back();
        if (s->cache_) continue;
        s->BuildOwnGraphCache();
        push(s);
    }
}

void QzBehavior::InvalidateGraphCache() {
    if (!QzBehaviorGraphCache::AnyLive()) {
        cache_ = nullptr;
        return;
    }
    QzBehaviorExecution::WalkNested(
        this,
        [](QzBehavior* b) {
            QzBehaviorGraphCache::Destroy(b->cache_);
            b->cache_ = nullptr;
            return QzBehaviorGraphCache::AnyLive();
        },
        [](QzBehavior*) {});
}

void QzDropEveryGraphCache() {
    // What every behavior's own InvalidateGraphCache would do together,
    // without a walk once none is left.
    if (!QzBehaviorGraphCache::AnyLive()) return;
    const int count = QzGetObjectsCountByClassID(QZCID_BEHAVIOR);
    const QZ_ID* ids = QzGetObjectsListByClassID(QZCID_BEHAVIOR);
    for (int i = 0; i < count && QzBehaviorGraphCache::AnyLive(); ++i)
        if (auto* b = dynamic_cast<QzBehavior*>(QzGetObject(ids[i]))) QzBehaviorExecution::DropGraphCache(b);
}

void QzBehavior::ResetExecutionTime() {
    if (!QzIsProfilingEnable()) return;
    // Each behavior, then its cache's members in order, a member's own
    // members before the next member.
    std::vector<QzBehavior*> pending{this};
    while (!pending.empty()) {
        QzBehavior* b = pending.back();
        pending.pop_back();
        b->lastExecutionTime_ = 0.0f;
        b->flags_ &= ~QZBEHAVIOR_EXECUTEDTHISFRAME;
        if (!b->cache_) b->BuildGraphCache();
        const std::span<QzBehavior* const> members = b->cache_->Members();
        for (auto m = members.rbegin(); m != members.rend(); ++m)
            if (*m != b) pending.push_back(*m);
    }
}

// ---- execution ----

void QzBehavior::AddElapsed(std::int64_t start) {
    if (gQzProfiling) lastExecutionTime_ += QzCounterSeconds(start, QzReadCounter());
}

// Hardware faults reach the step as their codes thrown by `call`, or not at
// all where a guard further out answers them.
template <class Call>
[[gnu::always_inline]] inline const char* QzBehaviorExecution::StepBlock(QzBehavior* b, const int& deltaTime,
                                                                         bool catchAll, int& result, Call call) {
    // What the step calls is taken before any of it runs.
    const QzBehaviorFunction function = b->function_;
    const QzBehaviorCallback callback = b->callback_;
    // One closure for both ways of calling the function: each closure takes
    // stack room in the loop that runs every block.
    auto run = [&] { result = function(b, deltaTime); };
    try {
        // Most blocks have no callback: the function alone, nothing kept
        // across its call.
        if (!callback) [[likely]] {
            call(run);
            return nullptr;
        }
        void* const argument = b->callbackArgument_;
        if (b->callbackMask_ & QZCBMASK_PREEXECUTE) call([&] { callback(QZCB_PREEXECUTE, b, argument); });
        call(run);
        if (b->callbackMask_ & QZCBMASK_POSTEXECUTE) call([&] { callback(QZCB_POSTEXECUTE, b, argument); });
    } catch (unsigned int code) {
        return QzBehaviorFaultText(code);
    } catch (const char* text) {
        return text ? text : "Exception Error";
    } catch (...) {
        if (!catchAll) throw;
        return "Exception Error";
    }
    return nullptr;
}

// Each call under the fault translator; a failure is reported and answers 0.
int QzBehaviorExecution::CallBlock(QzBehavior* b, int deltaTime, bool catchAll) {
    int result = 0;
    const char* failure =
        StepBlock(b, deltaTime, catchAll, result, [](auto&& step) { zsys::CallTranslatingFaults(step); });
    if (!failure) return result;
    FormatBehaviorErrorReport(b, failure, "Execution", 1, 1);
    return 0;
}

int QzBehavior::RunFunction(int deltaTime, bool catchAll) {
    QzStats* stats = QzGetCurrentStats();
    stats->BuildingBlockCalls++;
    const bool profiling = QzIsProfilingEnable() != 0;
    std::int64_t functionStart = profiling ? QzReadCounter() : 0;
    int result = QzBehaviorExecution::CallBlock(this, deltaTime, catchAll);
    if (!(result & 1)) flags_ &= ~QZBEHAVIOR_ACTIVE;
    if (profiling) stats->BuildingBlockTime += QzCounterSeconds(functionStart, QzReadCounter());
    return result;
}

void QzBehavior::QueueLink(QzBehaviorLink* link) {
    if (link->GetActivationDelay() == 0) link->ResetActivationDelay();
    const bool queued = (link->GetFlags() & QZLINK_QUEUED) != 0;
    if (!nframeLinks_) {
        // A link queued already still gives the graph a list (empty).
        nframeLinks_ = QzHeldList(queued ? TakeLinkList() : TakeLinkListOf(link), GetID());
        if (!nframeLinks_) return;
    } else if (!queued) {
        nframeLinks_->InsertRear(link);
    }
    if (queued) return;
    link->SetFlags(link->GetFlags() | QZLINK_QUEUED);
    gQzCurrentStats.DelayedLinksQueued++;
}

// The links in order: each one tested loses its fired mark, and takes it
// again if its source is active. A source is switched off once its last
// link has tested it, and a destination that no link tests is activated at
// once; any other destination (a link led elsewhere since the cache was
// built, or an IO some link tests) waits until every link is tested, so
// that every test sees the activations the pass began with.
// Out of line, like BuildStack: the stack loop that opens nested graphs'
// passes then holds neither's locals.
[[gnu::noinline]] void QzBehavior::FirstPhase() {
    using Cache = QzBehaviorGraphCache;
    const std::span<Cache::LinkEntry> links = cache_->Links();
    gQzCurrentStats.LinksTested += static_cast<std::int32_t>(links.size());
    Cache::LinkEntry* const begin = links.data();
    Cache::LinkEntry* const end = begin + links.size();
    std::size_t waiting = 0;
    for (Cache::LinkEntry* entry = begin; entry != end; ++entry) {
        QzBehaviorLink* link = entry->link;
        const std::uint32_t flags = link->GetFlags() & ~QZLINK_FIRED;
        QzBehaviorIO* in = entry->source;
        if (!in || !in->IsActive()) {
            link->SetFlags(flags);
            continue;
        }
        link->SetFlags(flags | QZLINK_FIRED);
        if (entry->plan & Cache::kLastOfSource) in->Activate(0);
        if (link->GetInitialActivationDelay() != 0) {
            QueueLink(link);
            continue;
        }
        QzBehaviorIO* io = link->cachedOut;
        if (!io) continue;
        if (io != entry->target || (entry->plan & Cache::kTargetIsSource)) {
            WaitForFirstPhase(waiting++, static_cast<std::uint32_t>(entry - begin), links.size());
            continue;
        }
        io->Activate(1);
        if (!(io->GetType() & QZBEHAVIORIO_IN)) continue;
        if (QzBehavior* owner = entry->OwnerOf(io)) owner->flags_ |= QZBEHAVIOR_ACTIVE;
    }
    for (std::size_t i = 0; i < waiting; ++i) {
        const Cache::LinkEntry& entry = begin[gTargets[i]];
        QzBehaviorIO* io = entry.link->cachedOut;
        io->Activate(1);
        if (!(io->GetType() & QZBEHAVIORIO_IN)) continue;
        if (QzBehavior* owner = entry.OwnerOf(io)) owner->flags_ |= QZBEHAVIOR_ACTIVE;
    }
}

namespace {
constexpr std::size_t kMaxStack = 0xFFFF;
}

// Sorted by priority, the highest last (the next to run).
void QzBehavior::StackInsert(QzBehavior* b) {
    // Only a graph whose links reach behaviors outside it can get here.
    if (stack_.size() >= kMaxStack) return;
    auto p = stack_.end();
    while (p != stack_.begin() && (*(p - 1))->priority_ > b->priority_) --p;
    if (p == stack_.end())
        stack_.push_back(b);
    else
        stack_.insert(p, b);
}

[[gnu::noinline]] void QzBehavior::BuildStack() {
    const std::span<QzBehavior* const> members = cache_->Members();
    const std::size_t n = std::min(members.size(), kMaxStack);
    // Gathered into scratch through a local count, where no store to a
    // member's flags can change where the next one goes, then copied.
    if (gStacked.size() < n) gStacked.resize(n);
    QzBehavior** const room = gStacked.data();
    std::size_t count = 0;
    for (auto member = members.end(); member != members.begin() && count < n;) {
        QzBehavior* b = *--member;
        // Its output steps are read once it has run: asked for now, from
        // the line that holds its flags.
        __builtin_prefetch(b->cache_);
        if (b == this || !(b->flags_ & QZBEHAVIOR_ACTIVE)) continue;
        // A block's function most often reads its inputs and outputs by
        // position: the nodes of their lists are asked for while the blocks
        // before it run.
        b->inputs_.PrefetchCursor();
        b->outputs_.PrefetchCursor();
        b->flags_ |= QZBEHAVIOR_STACKED;
        room[count++] = b;
    }
    stack_.assign(room, room + count);
}

int QzBehavior::EndOfPass(std::int64_t start) {
    if (nframeLinks_) {
        QzObjectArray* kept = nullptr;
        for (nframeLinks_->Reset(); !nframeLinks_->EndOfList(); nframeLinks_->Next()) {
            auto* link = static_cast<QzBehaviorLink*>(nframeLinks_->GetData());
            if (!link) continue;
            int delay = link->GetActivationDelay() - 1;
            link->SetActivationDelay(delay);
            link->SetFlags(link->GetFlags() | QZLINK_FIRED);
            if (delay < 1) {
                link->SetActivationDelay(0);
                link->SetFlags(link->GetFlags() & ~QZLINK_QUEUED);
                QzBehaviorIO* out = link->cachedOut;
                if (out)
                    if (QzBehavior* owner = out->GetOwner()) {
                        owner->flags_ |= QZBEHAVIOR_ACTIVE;
                        out->Activate(1);
                    }
            } else if (kept) {
                kept->InsertRear(link);
            } else {
                kept = TakeLinkListOf(link);
            }
        }
        flags_ &= ~QZBEHAVIOR_ACTIVE;
        GiveBackLinkList(nframeLinks_);
        nframeLinks_ = QzHeldList(kept, GetID());
        if (kept) {
            flags_ |= QZBEHAVIOR_ACTIVE;
            AddElapsed(start);
            return 0;
        }
    }
    return Settle(start);
}

int QzBehavior::Settle(std::int64_t start) {
    if (!(flags_ & QZBEHAVIOR_USEFUNCTION)) {
        // A member may have changed the graph during the pass.
        if (!cache_) BuildGraphCache();
        flags_ &= ~QZBEHAVIOR_ACTIVE;
        for (QzBehavior* s : cache_->Members())
            if (s != this && (s->flags_ & (QZBEHAVIOR_ACTIVE | QZBEHAVIOR_WAITSFORMESSAGE))) {
                flags_ |= QZBEHAVIOR_ACTIVE;
                break;
            }
    }
    AddElapsed(start);
    if ((type_ & QZBEHAVIOR_TYPE_SCRIPT) && !(flags_ & QZBEHAVIOR_ACTIVE))
        if (QzScene* scene = QzGetCurrentScene())
            if (QzSceneObjectDesc* desc = scene->GetObjectDescriptor(this))
                desc->flags &= static_cast<std::uint16_t>(~QZ_SCENEOBJECT_ACTIVE);
    return 0;
}

// A graph's pass, open while its stack runs: a graph met on the stack of
// another opens its own pass above it rather than a frame of Execute, so
// that graphs nested to any depth run in the frames of the outermost.
struct QzBehaviorExecution::Pass {
    QzBehavior* graph;
    std::int64_t start;
    int limit;
    int iterations;
    bool stopped;  // the iteration limit ended the pass
};

// What the passes keep outside the frames that a fault inside a block
// abandons: the guard around them is opened again after each fault. The
// passes open lie in scratch kept by the engine, which such a fault (or one
// outside any block, which goes on past the guard) cannot leave allocated;
// an Execute called from inside a block runs the passes above `base`.
struct QzBehaviorExecution::Passes {
    std::size_t base;
    int deltaTime;
    QzBehavior* running;  // the block whose code runs, else null
};

namespace {
std::vector<QzBehaviorExecution::Pass> gOpenPasses;
}  // namespace

void QzBehaviorExecution::OpenPass(QzBehavior* graph, std::int64_t start) {
    QzBehavior* const g = graph;
    // The members the stack reads next are asked for while the first phase
    // walks the links (which it reads side by side itself): the line of
    // their flags and the lines their input and output lists lie in, which
    // building the stack reads to ask for the lists' nodes and their
    // functions read next (three addresses less than a line apart cover
    // the lists' fields).
    for (QzBehavior* s : g->cache_->Members()) {
        __builtin_prefetch(&s->flags_);
        __builtin_prefetch(&s->inputs_);
        __builtin_prefetch(&s->outputs_);
        __builtin_prefetch(reinterpret_cast<const char*>(&s->outputs_ + 1) - 1);
    }
    g->FirstPhase();
    g->BuildStack();
    gOpenPasses.push_back(Pass{g, start, QzGetBehaviorMaxIteration(), 0, false});
}

// The end of a pass: the report of a pass the iteration limit stopped, then
// the graph's delayed links and activity.
int QzBehaviorExecution::ClosePass() {
    const Pass pass = gOpenPasses.back();
    gOpenPasses.pop_back();
    if (pass.stopped) ReportInfiniteLoop(pass.graph);
    return pass.graph->EndOfPass(pass.start);
}

void QzBehaviorExecution::BlockFailed(QzBehavior* b, const char* failure) {
    FormatBehaviorErrorReport(b, failure, "Execution", 1, 1);
    b->flags_ &= ~QZBEHAVIOR_ACTIVE;
    // The function may have switched profiling on: timed from 0 then, as
    // Execute does.
    b->AddElapsed(0);
}

// Inlined into the stack loop: following a block costs no call of its own.
[[gnu::always_inline]] inline void QzBehaviorExecution::Follow(QzBehavior* graph, QzBehavior* child) {
    if (!child->cache_) child->BuildGraphCache();
    const QzBehaviorGraphCache::OutputStep* steps = child->cache_->OutputsBegin();
    const QzBehaviorGraphCache::OutputStep* const end = child->cache_->OutputsEnd();
    while (steps != end) {
        const QzBehaviorGraphCache::OutputStep* const first = steps;
        steps += first->steps;
        QzBehaviorIO* output = first->output;
        if (!output->IsActive()) continue;
        output->Activate(0);
        for (const QzBehaviorGraphCache::OutputStep* k = first; k != steps; ++k) {
            QzBehaviorLink* link = k->link;
            if (!link) continue;
            link->SetFlags(link->GetFlags() | QZLINK_FIRED);
            if (link->GetInitialActivationDelay() != 0) {
                graph->QueueLink(link);
                continue;
            }
            QzBehaviorIO* out = link->cachedOut;
            if (!out) continue;
            out->Activate(1);
            if (!(out->GetType() & QZBEHAVIORIO_IN)) continue;
            QzBehavior* o = k->OwnerOf(out);
            if (!o || o == graph) continue;
            o->flags_ |= QZBEHAVIOR_ACTIVE;
            if (o->flags_ & QZBEHAVIOR_STACKED) continue;
            o->flags_ |= QZBEHAVIOR_STACKED;
            // Most often the block goes on top: no lower priority above it.
            if (!graph->stack_.empty() && graph->stack_.back()->priority_ > o->priority_)
                graph->StackInsert(o);
            else if (graph->stack_.size() < kMaxStack)
                graph->stack_.push_back(o);
        }
    }
}

QzBehaviorExecution::PassLines QzBehaviorExecution::LinesOf(const QzBehavior* graph) {
    PassLines lines;
    lines.fields[0] = &graph->flags_;
    lines.fields[1] = &graph->lastExecutionTime_;
    if (const QzBehaviorGraphCache* cache = graph->cache_) {
        lines.cache = cache;
        lines.cacheBytes = static_cast<std::uint32_t>(cache->UsedBytes());
    }
    return lines;
}

void QzBehaviorExecution::Prefetch(const PassLines& lines) {
    constexpr std::uint32_t kLine = 64;
    // Each group of fields lies within two lines.
    for (const void* at : lines.fields) {
        if (!at) continue;
        __builtin_prefetch(at);
        __builtin_prefetch(static_cast<const char*>(at) + kLine);
    }
    const auto* cache = static_cast<const char*>(lines.cache);
    for (std::uint32_t offset = 0; offset < lines.cacheBytes; offset += kLine) __builtin_prefetch(cache + offset);
}

void QzBehaviorExecution::PrefetchLinks(const QzBehaviorGraphCache* cache) {
    if (!cache) return;
    for (const QzBehaviorGraphCache::LinkEntry& entry : cache->Links()) __builtin_prefetch(entry.link);
}

void QzBehavior::FollowOutputs(QzBehavior* child) { QzBehaviorExecution::Follow(this, child); }

// Inlined into the stack loop: a block costs no call of its own.
[[gnu::always_inline]] inline bool QzBehaviorExecution::RunBlock(Passes& pass, QzBehavior* b) {
    const QzBehaviorFunction function = b->function_;
    if (!(b->flags_ & QZBEHAVIOR_USEFUNCTION) || !function || gQzProfiling) return false;
    gQzCurrentStats.BehaviorsExecuted++;
    b->flags_ |= QZBEHAVIOR_EXECUTEDTHISFRAME;
    gQzCurrentStats.BuildingBlockCalls++;
    int result = 0;
    // A hardware fault from here on is answered by the pass's guard.
    pass.running = b;
    const char* failure = StepBlock(b, pass.deltaTime, true, result, [](auto&& step) { step(); });
    pass.running = nullptr;
    if (failure) {
        BlockFailed(b, failure);
        return true;
    }
    if (!(result & 1)) b->flags_ &= ~QZBEHAVIOR_ACTIVE;
    b->AddElapsed(0);
    return true;
}

void QzBehaviorExecution::RunStack(void* p) {
    Passes& passes = *static_cast<Passes*>(p);
    // The innermost pass by position: a block may run passes of its own
    // above it, which can move the passes' storage.
    std::size_t top = gOpenPasses.size() - 1;
    QzBehavior* g = gOpenPasses[top].graph;
    for (;;) {
        Pass& pass = gOpenPasses[top];
        if (g->stack_.empty() || pass.iterations > pass.limit) {
            pass.stopped = !g->stack_.empty();
            // The outermost pass is closed by its Execute, past the guard.
            if (top == passes.base) return;
            ClosePass();
            QzBehavior* const nested = g;
            g = gOpenPasses[--top].graph;
            Follow(g, nested);
            continue;
        }
        ++pass.iterations;
        QzBehavior* b = g->stack_.back();
        g->stack_.pop_back();
        b->flags_ &= ~QZBEHAVIOR_STACKED;
        if (RunBlock(passes, b)) {
            Follow(g, b);
            continue;
        }
        if (b->flags_ & QZBEHAVIOR_USEFUNCTION) {
            b->Execute(passes.deltaTime);
            Follow(g, b);
            continue;
        }
        // A nested graph: its pass opens above this one, which follows the
        // graph's outputs once it closes.
        const std::int64_t start = b->StartPass();
        OpenPass(b, start);
        ++top;
        g = b;
    }
}

std::int64_t QzBehavior::StartPass() {
    gQzCurrentStats.BehaviorsExecuted++;
    const std::int64_t start = gQzProfiling ? QzReadCounter() : 0;
    flags_ |= QZBEHAVIOR_EXECUTEDTHISFRAME;
    if (!cache_) BuildGraphCache();
    return start;
}

int QzBehavior::Execute(int deltaTime) {
    const std::int64_t start = StartPass();
    if (flags_ & QZBEHAVIOR_USEFUNCTION) {
        if (!function_) return Settle(start);
        int result = RunFunction(deltaTime, true);
        AddElapsed(start);
        return result;
    }
    // One guard for the whole stack and every nested graph's rather than one
    // per block: a fault inside a block ends only that block, as its own
    // guard would have.
    QzBehaviorExecution::Passes passes{gOpenPasses.size(), deltaTime, nullptr};
    QzBehaviorExecution::OpenPass(this, start);
    while (DWORD code = zsys::GuardedCall(QzBehaviorExecution::RunStack, &passes)) {
        QzBehavior* b = passes.running;
        // Outside any block the fault is in engine code, which no guard of
        // the pass covers: it goes on to the guard around the pass if there
        // is one, else ends the process as usual. The passes it leaves open
        // are dropped.
        if (!b) {
            gOpenPasses.resize(passes.base);
            zsys::RaiseFault(code);
        }
        passes.running = nullptr;
        QzBehaviorExecution::BlockFailed(b, QzBehaviorFaultText(code));
        gOpenPasses.back().graph->FollowOutputs(b);
    }
    return QzBehaviorExecution::ClosePass();
}

// ---- debug stepping ----

void QzBehavior::DebugPrepare() {
    QzGetCurrentStats()->BehaviorsExecuted++;
    std::int64_t start = QzIsProfilingEnable() ? QzReadCounter() : 0;
    flags_ |= QZBEHAVIOR_EXECUTEDTHISFRAME;
    if (!cache_) BuildGraphCache();
    if (!(flags_ & QZBEHAVIOR_USEFUNCTION)) {
        FirstPhase();
        BuildStack();
    }
    AddElapsed(start);
}

int QzBehavior::DebugStep(float deltaTime, QzDebugContext* context) {
    if (flags_ & QZBEHAVIOR_USEFUNCTION) {
        int result = function_ ? RunFunction(static_cast<int>(deltaTime), false) : 0;
        context->state = QZDEBUG_STEPPED;
        return result;
    }
    if (stack_.empty()) {
        EndOfPass(QzIsProfilingEnable() ? QzReadCounter() : 0);
        context->state = QZDEBUG_STEPPED;
        return 0;
    }
    if (context->state == QZDEBUG_ENTERING) {
        QzBehavior* top = stack_.back();
        top->flags_ &= ~QZBEHAVIOR_STACKED;
        context->Enter(top);
        return 0;
    }
    stack_.pop_back();
    context->state = QZDEBUG_ENTERING;
    if (context->previousBehavior) FollowOutputs(context->previousBehavior);
    return 0;
}
