// A library that declares an editor to the application, for its tests.
struct TestEditorInfo {
    const char* name;
};

// The application calls this with a record it knows only as an address, so
// the function takes it as one: a call through a pointer of another type
// is undefined.
extern "C" __attribute__((visibility("default"))) void GetEditorDllInfo(void* record) {
    if (auto* info = static_cast<TestEditorInfo*>(record)) info->name = "Test Library Editor";
}
