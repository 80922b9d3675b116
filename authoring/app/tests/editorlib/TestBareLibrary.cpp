// A library that declares nothing to the application, for its tests.
extern "C" __attribute__((visibility("default"))) int TestBareLibraryValue() { return 7; }
