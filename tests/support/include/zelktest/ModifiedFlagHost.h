// The application's part of the host that editors' tests need: it keeps the
// composition's modified flag, which the edits set and the cases read, and
// the trace mode, for the views that show it. Made, it replaces the host;
// gone, it puts the previous one back.
#pragma once

#include "host/Host.h"

namespace zelktest {

class ModifiedFlagHost : public CUIKHost {
public:
    ModifiedFlagHost() { previous_ = SetHost(this); }
    ~ModifiedFlagHost() override { SetHost(previous_); }
    ModifiedFlagHost(const ModifiedFlagHost&) = delete;
    ModifiedFlagHost& operator=(const ModifiedFlagHost&) = delete;

    int SetLevelModified(int modified) override {
        const int was = modified_;
        modified_ = modified;
        return was;
    }
    int IsLevelModified() override { return modified_; }
    int IsTraceMode() override { return trace_; }
    int SetTraceMode(int on) override {
        const int was = trace_;
        trace_ = on;
        return was;
    }

private:
    CUIKHost* previous_ = nullptr;
    int modified_ = 0;
    int trace_ = 0;
};

}  // namespace zelktest
