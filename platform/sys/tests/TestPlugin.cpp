// A library the loader tests load by name.
extern "C" int SysTestAnswer() { return 42; }
extern "C" int SysTestTwice(int x) { return 2 * x; }
