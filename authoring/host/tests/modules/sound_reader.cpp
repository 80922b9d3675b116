// A sound reader for the host's tests that only names its formats, one with
// the leading dot and one without, so that a test sees both read alike.
extern "C" {

__attribute__((visibility("default"))) int GetReaderExtensionCount() { return 2; }

__attribute__((visibility("default"))) const char* GetReaderExtension(int index) {
    static const char* const kExtensions[] = {"ogg", ".Mp3"};
    return index >= 0 && index < 2 ? kExtensions[index] : nullptr;
}

}  // extern "C"
