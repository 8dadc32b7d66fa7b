#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace quarvane {

// The few operations of the platform's dynamic loader that the upscaler needs, behind one small
// interface so that the checks built on them can be tested with a fake.
class ModuleLoader {
public:
    using Module = void*;

    virtual ~ModuleLoader() = default;

    // Loads the library file at an absolute path (never searched for by name); null on failure,
    // with the reason in lastError().
    virtual Module load(const std::filesystem::path& path) = 0;
    // The address of an exported symbol; null when the module has none.
    virtual void* symbol(Module module, const char* name) = 0;
    // The full path of the file a loaded module came from, as UTF-8 text. Loaders that can only
    // name the module holding an address (dladdr) use `inside`, an address within the module.
    // None when the platform cannot say.
    virtual std::optional<std::string> modulePath(Module module, const void* inside) = 0;
    // The error number of the last failed load.
    virtual std::int64_t lastError() = 0;

    // The platform's own loader (dlopen or LoadLibraryExW).
    static ModuleLoader& system();
};

}  // namespace quarvane
