// Parts of the ActiveX control on their own: the origin rule both players
// ask before they load, the block copy behind Save, and its bind-status callback.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <iterator>
#include <vector>

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <fstream>

#include "DownloadCallback.h"
#include "SaveCopy.h"
#include "com/oleauto.h"
#include "player/OriginRule.h"
#include "zelktest/TestSupport.h"

namespace {

// RefusalReason answers with an empty string for a name that may load and with the reason
// otherwise, so the table checks both the verdict and its text. The page's address picks the rule:
// a web address, a local file, or none at all, which lifts the limits. Origin and Resolve, which
// give the normalised origin and the address to open, are checked after the table.
TEST(PlayerOriginRule, WhatAPageMayNameByWhereItComesFrom) {
    struct Case {
        const char* name;
        const char* page;
        bool allowed;
    };
    // Neighbouring rows pin the exact edge of a rule. "x..qcp" has two dots but no ".." segment,
    // so it is allowed where "../x.qcp" is not. "/home/uu/x.qcp" begins with the letters of
    // "/home/u" but lies in another folder, so a plain prefix comparison would wrongly let it
    // through.
    const Case cases[] = {
        // A page from the network: relative names and its own origin only.
        {"x.qcp", "http://h/p/page.html", true},
        {"sub/x.qcp", "http://h/p/page.html", true},
        {"../x.qcp", "http://h/p/page.html", false},
        {"sub/../../x.qcp", "http://h/p/page.html", false},
        {"..\\x.qcp", "http://h/p/page.html", false},
        {"x..qcp", "http://h/p/page.html", true},
        {"/etc/x.qcp", "http://h/p/page.html", false},
        {"C:\\x.qcp", "http://h/p/page.html", false},
        {"\\\\share\\x.qcp", "http://h/p/page.html", false},
        {"file:///etc/x.qcp", "http://h/p/page.html", false},
        {"FILE:///etc/x.qcp", "http://h/p/page.html", false},
        {"http://other/x.qcp", "http://h/p/page.html", false},
        {"http://h:8080/x.qcp", "http://h/p/page.html", false},
        {"https://h/x.qcp", "http://h/p/page.html", false},
        {"http://h/q/x.qcp", "http://h/p/page.html", true},
        {"http://h/p/../x.qcp", "http://h/p/page.html", false},
        {"HTTP://H:80/x.qcp", "http://h/p/page.html", true},
        {"", "http://h/p/page.html", false},
        // However the reader would take the name.
        {"%2e%2e/x.qcp", "http://h/p/page.html", false},
        {"sub/%2E%2E/%2e%2E/x.qcp", "http://h/p/page.html", false},
        {"http://h\\@other/x.qcp", "http://h/p/page.html", false},
        {"http://h:80@other/x.qcp", "http://h/p/page.html", false},
        {"http://user@h/x.qcp", "http://h/p/page.html", false},
        {"http:///h/x.qcp", "http://h/p/page.html", false},
        {"sub\\x.qcp", "http://h/p/page.html", false},
        {"x.qcp", "http://u@h/p/page.html", false},
        // A local page: below its own folder only, however the name is
        // written (decoded as the downloader decodes it).
        {"x.qcp", "file:///home/u/page.html", true},
        {"sub/x.qcp", "/home/u/page.html", true},
        {"/home/u/x.qcp", "file:///home/u/page.html", true},
        {"/home/u/sub/x.qcp", "file:///home/u/page.html", true},
        {"file:///home/u/x.qcp", "file:///home/u/page.html", true},
        {"file://localhost/home/u/x.qcp", "/home/u/page.html", true},
        {"/etc/x.qcp", "file:///home/u/page.html", false},
        {"/home/uu/x.qcp", "file:///home/u/page.html", false},
        {"/home/u/../x.qcp", "file:///home/u/page.html", false},
        {"file:///home/u/%2E%2E/x.qcp", "file:///home/u/page.html", false},
        {"file://other/home/u/x.qcp", "file:///home/u/page.html", false},
        {"../x.qcp", "file:///home/u/page.html", false},
        {"%2e%2e/x.qcp", "file:///home/u/page.html", false},
        {"sub\\..\\..\\x.qcp", "file:///home/u/page.html", false},
        {"C:\\x.qcp", "file:///home/u/page.html", false},
        {"/home/u", "file:///home/u/page.html", false},
        {"http://h/x.qcp", "file:///home/u/page.html", false},
        {"x.qcp", "about:blank", false},
        // A container that is no browser names the composition itself.
        {"../x.qcp", "", true},
        {"\\\\share\\x.qcp", "", true},
        {"http://other/x.qcp", "", true},
    };
    for (const Case& c : cases) {
        const std::string why = player::RefusalReason(c.name, c.page);
        EXPECT_EQ(why.empty(), c.allowed) << c.name << " on " << c.page << ": " << why;
        // A refusal names what was refused.
        if (!why.empty() && *c.name) {
            // An empty name is left out by the condition above because find("") succeeds on any
            // text and would prove nothing.
            EXPECT_NE(why.find(c.name), std::string::npos) << why;
        }
    }
    // A page whose own address is refused says so, whatever it names.
    for (const char* name : {"x.qcp", "http://h/p/x.qcp", "/etc/x.qcp"}) {
        // "/etc/x.qcp" would be refused on a web page anyway; that the text still blames the page
        // shows that the page's address is judged before the name.
        EXPECT_NE(player::RefusalReason(name, "http://u@h/p/page.html")
                      .find("is refused: the page's address \"http://u@h/p/page.html\""),
                  std::string::npos)
            << name;
    }
    EXPECT_EQ(player::Origin("HTTP://Host:80/a/b"), "http://host:80");
    EXPECT_EQ(player::Origin("https://h/"), "https://h:443");
    EXPECT_EQ(player::Origin("x.qcp"), "");
    // What is opened is the resolved name.
    EXPECT_EQ(player::Resolve("sub/x.qcp", "http://h/p/page.html").address, "http://h/p/sub/x.qcp");
    EXPECT_EQ(player::Resolve("a%20b.qcp", "file:///home/u/page.html").address, "/home/u/a b.qcp");
    // The third argument is the address a relative name is taken from: t.bmp lands in /q/ beside
    // the composition, not in the page's /p/.
    EXPECT_EQ(player::Resolve("t.bmp", "http://h/p/page.html", "http://h/q/c.qcp").address, "http://h/q/t.bmp");
}

// Local names are resolved through the file system before they are
// checked: a link in the page's folder leads where it points, a name too
// long for the player's buffers is refused rather than cut, and one that
// is no regular file (a FIFO would hold its opener) is refused; one that
// does not exist is left to the reader.
TEST(PlayerOriginRule, LocalNamesAreCheckedWhereTheyLead) {
    // The page's folder is "site"; secret.qcp lies one level above it and must stay out of reach
    // by every route tried below.
    zelktest::TempDir dir;
    const std::filesystem::path site = dir / "site";
    std::filesystem::create_directories(site / "sub");
    std::ofstream(dir / "secret.qcp") << "x";
    std::ofstream(site / "sub" / "x.qcp") << "x";
    // "up" and "alias.qcp" lead out of the site while "inside" stays in it, so links as such are
    // not refused, only those whose target lies outside.
    std::filesystem::create_symlink(dir.Path(), site / "up");
    std::filesystem::create_symlink(dir / "secret.qcp", site / "alias.qcp");
    std::filesystem::create_symlink(site / "sub", site / "inside");
    // Nothing ever writes to this FIFO, so code that opened it for reading to find out what it is
    // would block and hang the test.
    ASSERT_EQ(::mkfifo((site / "fifo.avi").c_str(), 0600), 0);
    std::filesystem::create_symlink(site / "fifo.avi", site / "to-fifo.avi");
    // page.html is never created: only the folder in its address counts.
    const std::string page = "file://" + (site / "page.html").string();
    struct Case {
        std::string name;
        bool allowed;
    };
    // As long as the limit by itself, so the folder and the extension put the whole path over it
    // whatever the limit's value.
    const std::string deep(player::kMaxLocalPath, 'a');
    const Case cases[] = {
        {"sub/x.qcp", true},   {"inside/x.qcp", true},     {"up/secret.qcp", false},
        {"alias.qcp", false},  {"up%2fsecret.qcp", false}, {deep + ".qcp", false},
        {"fifo.avi", false},   {"to-fifo.avi", false},     {"sub", false},
        {"missing.avi", true},
    };
    for (const Case& c : cases) {
        const player::Resolved r = player::Resolve(c.name, page);
        EXPECT_EQ(r.Allowed(), c.allowed) << c.name << ": " << r.refusal;
    }
    // The address is the link's target, not the name as given, so what gets opened is the path
    // that was checked.
    EXPECT_EQ(player::Resolve("inside/x.qcp", page).address, (site / "sub" / "x.qcp").string());
    // A page address that, cut to 260 characters, would name the folder above.
    const std::string longPage = "file://" + (site / (std::string(300, 'p') + "/page.html")).string();
    EXPECT_FALSE(player::Resolve("x.qcp", longPage).Allowed());
    // A player's own files stay below its folder.
    const std::string folder = site.string() + "/";
    // ResolveBelow takes the folder itself, with its closing slash, where Resolve takes a page's
    // address.
    EXPECT_TRUE(player::ResolveBelow("sub/x.qcp", folder).Allowed());
    for (const char* name : {"up/secret.qcp", "../secret.qcp", "/etc/passwd", "http://h/x.qcp", "alias.qcp"})
        EXPECT_FALSE(player::ResolveBelow(name, folder).Allowed()) << name;
}

// Test data in which each block differs from the one before. i * 7 alone repeats every 256 bytes,
// so all blocks of 4096 would be equal; i / 4096 shifts each by one. Byte 0 is 0 and byte 4096 is
// 1, so a block written twice or out of order shows up.
std::string Bytes(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + i / 4096);
    return s;
}

// A file that cannot be opened reads as an empty string, so a test that must tell a missing file
// from an empty one asks exists() as well.
std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(ZelkAXSave, CopiesInBlocksUntilAShortOne) {
    zelktest::TempDir dir;
    struct Case {
        std::size_t size;
        // A block shorter than 4096 bytes ends the copy, so the count is size / 4096 + 1: 4095
        // bytes take one read, while 4096 take two, the second one empty.
        int reads;
    };
    // Counts the process's open descriptors. The listing holds one open itself, but it does so in
    // both counts, so the comparison is not affected.
    auto openFiles = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                             std::filesystem::directory_iterator());
    };
    const auto openBefore = openFiles();
    // The order matters: the last case leaves 3 * 4096 bytes in to.qcp, which the check for an
    // untouched target below relies on.
    for (const Case& c : {Case{0, 1}, Case{100, 1}, Case{4095, 1}, Case{4096, 2}, Case{4097, 2}, Case{3 * 4096, 4}}) {
        const std::string body = Bytes(c.size);
        const auto from = dir / "from.qcp", to = dir / "to.qcp";
        // The temporary stream closes at the end of the statement, so the data is on file before
        // the copy starts.
        std::ofstream(from, std::ios::binary) << body;
        int reads = 0;
        ASSERT_TRUE(zelkax::CopyFileInBlocks(from.string().c_str(), to.string().c_str(), &reads)) << c.size;
        EXPECT_EQ(reads, c.reads) << c.size;
        EXPECT_EQ(ReadAll(to), body) << c.size;
    }
    EXPECT_EQ(openFiles(), openBefore) << "both files are closed after each copy";
    EXPECT_FALSE(zelkax::CopyFileInBlocks((dir / "none.qcp").string().c_str(), (dir / "to2.qcp").string().c_str()));
    EXPECT_FALSE(std::filesystem::exists(dir / "to2.qcp")) << "a copy of nothing leaves no empty file";
    EXPECT_FALSE(zelkax::CopyFileInBlocks((dir / "none.qcp").string().c_str(), (dir / "to.qcp").string().c_str()));
    EXPECT_EQ(ReadAll(dir / "to.qcp"), Bytes(3 * 4096)) << "nor empties one already there";
    // The source exists here, so the failure can only come from the target's missing folder.
    EXPECT_FALSE(
        zelkax::CopyFileInBlocks((dir / "from.qcp").string().c_str(), (dir / "no/such/to.qcp").string().c_str()));
}

TEST(ZelkAXSave, AShortWriteFailsAndLeavesNoPartialCopy) {
    zelktest::TempDir dir;
    const auto from = dir / "from.qcp", to = dir / "to.qcp";
    // Written before the limit is lowered, or the source itself would be cut short.
    std::ofstream(from, std::ios::binary) << Bytes(5 * 4096);
    // Files may grow to 6000 bytes only: the second block comes up short.
    std::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past the limit comes up short or fails; by default the signal
    // would end the test process.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Only the soft limit is lowered, since an ordinary process could not raise the hard one
    // again. The first block of 4096 fits, and 1904 bytes remain for the second.
    small.rlim_cur = 6000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool copied = zelkax::CopyFileInBlocks(from.string().c_str(), to.string().c_str());
    // The limit holds for the whole process, so it is put back before any check can report or
    // another test can write.
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(copied);
    EXPECT_FALSE(std::filesystem::exists(to));

    // A write that takes only part of a block fails the copy at once.
    int reads = 0;
    // 9000 bytes are two full blocks and 808 more, so a copy that carried on after the failed
    // write would read again and the count would exceed one.
    const std::string body = Bytes(9000);
    std::size_t at = 0;
    // The writer reports failure for a full block, and the first block is full, so the copy must
    // stop there.
    EXPECT_FALSE(zelkax::CopyInBlocks(
        [&](char* b, std::uint32_t n) -> long {
            ++reads;
            const std::size_t k = std::min<std::size_t>(n, body.size() - at);
            std::memcpy(b, body.data() + at, k);
            at += k;
            return static_cast<long>(k);
        },
        [](const char*, std::uint32_t n) { return n < 4096; }));
    EXPECT_EQ(reads, 1);

    // A source of whole blocks ends with an empty read, which writes nothing.
    std::vector<std::uint32_t> writes;
    // Two full blocks, then 0 for the end. The buffer is left unfilled because only the sizes are
    // checked.
    int left = 2;
    EXPECT_TRUE(zelkax::CopyInBlocks([&](char*, std::uint32_t n) -> long { return left-- > 0 ? n : 0; },
                                     [&](const char*, std::uint32_t n) {
                                         writes.push_back(n);
                                         return true;
                                     }));
    EXPECT_EQ(writes, (std::vector<std::uint32_t>{4096, 4096}));
}

// Stands in for a transfer's binding and counts what the callback does to it. It lives on the
// stack, so Release only counts down and never deletes.
class FakeBinding final : public IBinding {
public:
    HRESULT QueryInterface(REFIID, void** o) override {
        *o = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT Abort() override {
        ++aborts;
        return S_OK;
    }
    HRESULT Suspend() override { return E_NOTIMPL; }
    HRESULT Resume() override { return E_NOTIMPL; }
    HRESULT SetPriority(LONG) override { return E_NOTIMPL; }
    HRESULT GetPriority(LONG*) override { return E_NOTIMPL; }
    HRESULT GetBindResult(CLSID*, DWORD*, LPOLESTR*, DWORD*) override { return E_NOTIMPL; }
    // Starts at 1 for the test's own reference: 2 means the callback holds the binding, 1 that it
    // has let go.
    ULONG refs = 1;
    int aborts = 0;
};

TEST(ZelkAXDownloadCallback, InterfacesBindingProgressAndAbort) {
    // Created with one reference, owned by the test and given up by the Release that must return 0
    // below; it is never deleted directly.
    auto* cb = new CDownloadCallback();
    struct Case {
        const IID* iid;
        HRESULT result;
    };
    for (const Case& c : {Case{&IID_IUnknown, S_OK}, Case{&IID_IBindStatusCallback, S_OK},
                          Case{&IID_IDispatch, E_NOINTERFACE}, Case{&IID_IBinding, E_NOINTERFACE}}) {
        // Starts as a non-null value so that the null check below proves a refused query cleared
        // it.
        void* p = reinterpret_cast<void*>(1);
        EXPECT_EQ(cb->QueryInterface(*c.iid, &p), c.result);
        if (c.result == S_OK) {
            EXPECT_EQ(p, static_cast<IBindStatusCallback*>(cb));
            EXPECT_EQ(cb->Release(), 1u) << "one reference was added";
        } else {
            EXPECT_EQ(p, nullptr);
        }
    }
    // Calls the callback does not support answer E_NOTIMPL even when their pointers are null.
    EXPECT_EQ(cb->GetPriority(nullptr), E_NOTIMPL);
    EXPECT_EQ(cb->OnLowResource(0), E_NOTIMPL);
    EXPECT_EQ(cb->GetBindInfo(nullptr, nullptr), E_NOTIMPL);
    EXPECT_EQ(cb->OnDataAvailable(0, 0, nullptr, nullptr), E_NOTIMPL);
    EXPECT_EQ(cb->OnObjectAvailable(IID_IUnknown, nullptr), E_NOTIMPL);

    FakeBinding first, second;
    EXPECT_EQ(cb->OnStartBinding(0, &first), S_OK);
    EXPECT_EQ(first.refs, 2u);
    EXPECT_EQ(cb->OnStartBinding(0, &second), S_OK);
    EXPECT_EQ(first.refs, 1u) << "a binding from before is let go";
    EXPECT_EQ(cb->OnProgress(50, 200, 0, nullptr), S_OK);
    EXPECT_EQ(cb->Progress(), 50u);
    EXPECT_EQ(cb->ProgressMax(), 200u);
    // The abort goes to the current binding but does not release it; the reference is dropped when
    // OnStopBinding arrives.
    cb->Abort();
    EXPECT_EQ(second.aborts, 1);
    EXPECT_EQ(cb->OnStopBinding(E_ABORT, nullptr), S_OK);
    EXPECT_EQ(second.refs, 1u);
    cb->Abort();
    EXPECT_EQ(second.aborts, 1) << "nothing bound, nothing aborted";
    EXPECT_EQ(cb->Release(), 0u);

    // Aborted before the transfer bound: the binding is aborted as it comes.
    auto* early = new CDownloadCallback();
    early->Abort();
    FakeBinding late;
    early->OnStartBinding(0, &late);
    EXPECT_EQ(late.aborts, 1);
    // Drops the reference taken at the start of the binding, before the last Release ends the
    // callback.
    early->OnStopBinding(E_ABORT, nullptr);
    early->Release();
}

}  // namespace
