// A library that declares an editor to the application, for its tests.
struct TestEditorInfo {
    const char* name;
};

extern "C" __attribute__((visibility("default"))) void GetEditorDllInfo(TestEditorInfo* info) {
    if (info) info->name = "Test Library Editor";
}
