// The dynamic loader of Windows. The four system functions it calls are declared here, so that no
// platform header comes into the build.
#if defined(_WIN32)

#include <cstdint>
#include <vector>

#include "formats/Latin1Case.h"
#include "shell/ModuleLoader.h"

extern "C" {
__declspec(dllimport) void* __stdcall LoadLibraryExW(const wchar_t* fileName, void* file, unsigned long flags);
__declspec(dllimport) void* __stdcall GetProcAddress(void* module, const char* name);
__declspec(dllimport) unsigned long __stdcall GetModuleFileNameW(void* module, wchar_t* fileName, unsigned long size);
__declspec(dllimport) unsigned long __stdcall GetLastError();
}

namespace quarvane {

namespace {

// LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32: a library's own dependencies
// are found only beside it and in the system folder.
constexpr unsigned long searchLoadDirAndSystem32 = 0x900;
constexpr unsigned long longestPath = 32768;

// UTF-16 to UTF-8, unpaired surrogates replaced by U+FFFD.
std::string utf8(const wchar_t* text, std::size_t length) {
    std::string out;
    for (std::size_t i = 0; i < length; ++i) {
        char32_t c = static_cast<char16_t>(text[i]);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t>(text[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        appendUtf8(out, c);
    }
    return out;
}

class WindowsLoader final : public ModuleLoader {
public:
    Module load(const std::filesystem::path& path) override {
        Module module = LoadLibraryExW(path.c_str(), nullptr, searchLoadDirAndSystem32);
        error_ = module ? 0 : GetLastError();
        return module;
    }

    void* symbol(Module module, const char* name) override { return GetProcAddress(module, name); }

    std::optional<std::string> modulePath(Module module, const void*) override {
        std::vector<wchar_t> buffer(longestPath);
        const unsigned long length = GetModuleFileNameW(module, buffer.data(), longestPath);
        if (length == 0) return std::nullopt;
        return utf8(buffer.data(), length);
    }

    std::int64_t lastError() override { return error_; }

private:
    unsigned long error_ = 0;
};

}  // namespace

ModuleLoader& ModuleLoader::system() {
    static WindowsLoader loader;
    return loader;
}

}  // namespace quarvane

#endif
