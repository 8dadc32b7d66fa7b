// The dynamic loader of POSIX systems.
#if !defined(_WIN32)

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <cerrno>

#include "shell/ModuleLoader.h"

namespace quarvane {

namespace {

class PosixLoader final : public ModuleLoader {
public:
    Module load(const std::filesystem::path& path) override {
        errno = 0;
        // RTLD_LOCAL keeps the library's symbols out of the global namespace.
        Module module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        error_ = module ? 0 : errno;
        return module;
    }

    void* symbol(Module module, const char* name) override { return dlsym(module, name); }

    std::optional<std::string> modulePath(Module, const void* inside) override {
        Dl_info info{};
        if (inside == nullptr || dladdr(inside, &info) == 0 || info.dli_fname == nullptr) return std::nullopt;
        // The name is the one the module was first loaded by; resolved, it compares with ours.
        char resolved[PATH_MAX];
        if (realpath(info.dli_fname, resolved) != nullptr) return std::string(resolved);
        return std::string(info.dli_fname);
    }

    std::int64_t lastError() override { return error_; }

private:
    int error_ = 0;
};

}  // namespace

ModuleLoader& ModuleLoader::system() {
    static PosixLoader loader;
    return loader;
}

}  // namespace quarvane

#endif
