// Shared parts of the built-in controls and the registry of system classes.
#include "ControlKit.h"

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include "../HandleCache.h"
#include "../WindowCore.h"
#include "SystemClasses.h"

namespace winsys {
namespace {

struct PendingClasses {
    std::vector<SystemClassDef> defs;
    size_t registered = 0;
};

PendingClasses& Pending() {
    static PendingClasses* p = new PendingClasses;  // lives until the process ends
    return *p;
}

}  // namespace

SystemClassRegistrar::SystemClassRegistrar(const SystemClassDef& def) { Pending().defs.push_back(def); }

void EnsureSystemClasses() {
    std::lock_guard<std::recursive_mutex> lock(TreeLock());
    auto& p = Pending();
    while (p.registered < p.defs.size()) RegisterSystemClassNow(p.defs[p.registered++]);
}

}  // namespace winsys

namespace winsys::ctl {
namespace {

struct StateEntry {
    void* state;
    void (*destroy)(void*);
};

std::mutex& StateLock() {
    static std::mutex m;
    return m;
}

std::map<HWND, StateEntry>& States() {
    static auto* s = new std::map<HWND, StateEntry>;  // lives until the process ends
    return *s;
}

// Moves on (under the state lock) whenever a state is set or dropped. A
// control reads its state on every message: each thread keeps the states it
// read last with the epoch they were read in.
std::atomic<std::uint64_t> g_stateEpoch{1};
thread_local HandleCache<void*> t_states;

}  // namespace

void SetControlState(HWND hwnd, void* state, void (*destroy)(void*)) {
    StateEntry old{nullptr, nullptr};
    {
        std::lock_guard<std::mutex> lock(StateLock());
        auto& s = States();
        auto it = s.find(hwnd);
        if (it != s.end()) old = it->second;
        if (state)
            s[hwnd] = StateEntry{state, destroy};
        else if (it != s.end())
            s.erase(it);
        g_stateEpoch.fetch_add(1, std::memory_order_acq_rel);
    }
    if (old.state && old.state != state && old.destroy) old.destroy(old.state);
}

void* GetControlState(HWND hwnd) {
    if (void* const* kept = t_states.Find(hwnd, g_stateEpoch.load(std::memory_order_acquire))) return *kept;
    std::lock_guard<std::mutex> lock(StateLock());
    auto& s = States();
    auto it = s.find(hwnd);
    void* state = it == s.end() ? nullptr : it->second.state;
    t_states.Keep(hwnd, state, g_stateEpoch.load(std::memory_order_relaxed));
    return state;
}

namespace {

// Where a control's notifications go, and its id: a child's parent, another
// window's owner. Controls notify on every insert and change, so both are
// read under one look-up.
struct NotifyAddress {
    HWND target = nullptr;
    UINT_PTR id = 0;
};

// The addresses read last; parent, owner, id and style all move the tree's epoch.
thread_local HandleCache<NotifyAddress> t_addresses;

NotifyAddress AddressOf(HWND ctl) {
    if (const NotifyAddress* kept = t_addresses.Find(ctl, TreeEpoch())) return *kept;
    std::lock_guard<std::recursive_mutex> lock(TreeLock());
    const Window* w = W(ctl);
    if (!w) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return {};
    }
    NotifyAddress a;
    a.id = static_cast<UINT_PTR>(w->id);
    if (w->style & WS_CHILD)
        a.target = w->parent && w->parent != Desktop() ? w->parent->handle : nullptr;
    else
        a.target = w->owner ? w->owner->handle : nullptr;
    t_addresses.Keep(ctl, a, TreeEpoch());
    return a;
}

}  // namespace

HWND NotifyTarget(HWND ctl) { return AddressOf(ctl).target; }

LRESULT NotifyCommand(HWND ctl, WORD code) {
    HWND target = NotifyTarget(ctl);
    if (!target) return 0;
    WORD id = static_cast<WORD>(GetDlgCtrlID(ctl));
    return SendMessage(target, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(ctl));
}

LRESULT NotifyParent(HWND ctl, NMHDR* hdr, UINT code) {
    NotifyAddress a = AddressOf(ctl);
    hdr->hwndFrom = ctl;
    hdr->idFrom = a.id;
    hdr->code = code;
    if (!a.target) return 0;
    return SendMessage(a.target, WM_NOTIFY, static_cast<WPARAM>(hdr->idFrom), reinterpret_cast<LPARAM>(hdr));
}

HBRUSH ControlColor(HWND ctl, HDC dc, UINT msg) {
    HWND target = NotifyTarget(ctl);
    LRESULT r = 0;
    if (target) r = SendMessage(target, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(ctl));
    if (r) return reinterpret_cast<HBRUSH>(r);
    return reinterpret_cast<HBRUSH>(
        DefWindowProc(ctl, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(ctl)));
}

HFONT ControlFont(HFONT chosen) { return chosen ? chosen : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

}  // namespace winsys::ctl

#include "win/commctrl.h"

void InitCommonControls() {}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* icc) {
    return icc && icc->dwSize == sizeof(INITCOMMONCONTROLSEX) ? TRUE : FALSE;
}
