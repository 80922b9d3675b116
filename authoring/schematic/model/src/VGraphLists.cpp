/*
 * Keeps the node lists of the planes and one heap-allocated record per registered view. Made
 * creates a plane's list on first request, and DeleteLists frees the lists of both maps. Adding a
 * view makes it current, and Start called with null reuses the current view, so work can go on in
 * the view last used.
 */
#include "schematic/model/VGraphLists.h"

#include "host/Errors.h"

CUIKList& VPlaneLists::Made(Lists& lists, int plane) {
    // The reference into the map stores a new list directly under its plane.
    CUIKList*& l = lists[plane];
    if (!l) l = new CUIKList;
    return *l;
}

void VPlaneLists::DeleteLists() {
    for (auto& [plane, list] : elements_) delete list;
    for (auto& [plane, list] : links_) delete list;
    elements_.clear();
    links_.clear();
}

VViewRecords::~VViewRecords() {
    for (auto& [view, record] : records_) delete record;
}

int VViewRecords::Add(VGraphWindow* view) {
    if (!view) return AppError::BadArgument;
    if (records_.count(view)) return AppError::ViewAlreadyRegistered;
    auto* r = new VViewRecord;
    RECT c = view->GetClientRect();
    r->visibleArea = VRectF(float(c.left), float(c.top), float(c.right), float(c.bottom));
    records_[view] = r;
    current_ = view;
    return 0;
}

int VViewRecords::Remove(VGraphWindow* view) {
    if (!view) return AppError::BadArgument;
    auto it = records_.find(view);
    if (it == records_.end()) return AppError::ViewNotRegistered;
    delete it->second;
    records_.erase(it);
    // Until another view is added or started, Start with null then reports NoView.
    if (current_ == view) current_ = nullptr;
    return 0;
}

VViewRecord* VViewRecords::Find(VGraphWindow* view) const {
    auto it = records_.find(view);
    return it == records_.end() ? nullptr : it->second;
}

VViewRecord* VViewRecords::Start(VGraphWindow* view, int* error) {
    if (view) current_ = view;
    if (!current_) {
        if (error) *error = AppError::NoView;
        return nullptr;
    }
    VViewRecord* r = Find(current_);
    if (!r && error) *error = AppError::ViewNotRegistered;
    return r;
}
