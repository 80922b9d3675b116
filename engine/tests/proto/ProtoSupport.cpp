#include "ProtoSupport.h"

#include "Qz2/QzEngine.h"
#include "win/winuser.h"

namespace prototest {

void CopyModule(const std::string& module, const std::filesystem::path& to) {
    std::filesystem::create_directories(to.parent_path());
    std::filesystem::copy_file(std::filesystem::path(PROTO_MODULE_DIR) / (module + ".so"), to,
                               std::filesystem::copy_options::overwrite_existing);
}

}  // namespace prototest
