#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/FormatError.h"
#include "hires/Upscaler.h"
#include "shell/ModuleLoader.h"

struct OrtApi;
struct OrtSession;
struct OrtMemoryInfo;
struct OrtRunOptions;

namespace quarvane {

// The upscaler of the art build: a model file ("VIZove.onnx") run by ONNX Runtime, which is loaded
// at run time from a folder beside the program (QUARVANE_ORT_DIR overrides the folder; it is the
// user's own configuration and trusted as such). The model takes "image", [1, 3, H, W] floats
// 0 to 1 in colour planes, and gives "upscaled", [1, 3, 4H, 4W]: both of 32-bit floats.
class OnnxUpscaler final : public Upscaler {
public:
    enum class Provider { directML, cpu };

    // "DirectML" or "CPU"; none for any other text.
    static std::optional<Provider> providerFrom(std::string_view raw);
    static std::string_view rawValue(Provider provider);

    struct Files {
        std::filesystem::path model;
        std::filesystem::path runtime;  // the folder holding the runtime library

        bool operator==(const Files&) const = default;
    };

#if defined(_WIN32)
    static constexpr const char* runtimeLibrary = "onnxruntime.dll";
#elif defined(__APPLE__)
    static constexpr const char* runtimeLibrary = "libonnxruntime.1.dylib";
#else
    static constexpr const char* runtimeLibrary = "libonnxruntime.so.1";
#endif
    // The one runtime release this program is built and tested against, and its API version.
    static constexpr const char* runtimeVersion = "1.24.3";
    static constexpr std::uint32_t apiVersion = 24;

    // The model (QUARVANE_HD_MODEL, else VIZove.onnx in the program folder) and the runtime folder
    // (QUARVANE_ORT_DIR, else the program folder); empty variables count as unset. None unless the
    // model and the runtime library both exist.
    static std::optional<Files> locate(const std::map<std::string, std::string>& environment,
                                       const std::optional<std::filesystem::path>& programFolder);

    // Loads the runtime and the model. DirectML exists only on Windows: elsewhere an upscaler asked
    // for `directML` runs on the CPU and its `provider` says so, and the caller logs that once.
    // Throws FormatError naming the library, the version or the runtime's own message, or naming
    // the model file when its "image" or "upscaled" holds anything but 32-bit floats.
    OnnxUpscaler(const Files& files, Provider provider, ModuleLoader& loader = ModuleLoader::system());
    ~OnnxUpscaler() override;

    OnnxUpscaler(const OnnxUpscaler&) = delete;
    OnnxUpscaler& operator=(const OnnxUpscaler&) = delete;

    // One model run at a time (the lock); any thread may call.
    std::vector<float> upscale(ByteView rgb, int width, int height) override;
    // Tells the runtime to end the run in progress, and every later one, as soon as it can (through
    // the runs' shared run options); they then fail. Any thread may call, also during a run.
    void cancel() override;

    // The name of a tensor element type of the runtime ("float32", "uint8", "float16", ...).
    static std::string elementTypeName(int type);

    Provider provider() const { return provider_; }

private:
    // Loads `name` from `folder` by its resolved absolute path and checks that the module really
    // came from that file; `anchor` names a symbol of it for loaders that find a module's file by
    // an address.
    static ModuleLoader::Module load(ModuleLoader& loader, const std::string& name, const std::filesystem::path& folder,
                                     const char* anchor);
    void check(void* status) const;
    // Releases what the runtime made for this upscaler.
    void release();
    // Refuses a model whose input "image" or output "upscaled" is not a tensor of 32-bit floats.
    void checkElementTypes() const;
    // The refusal of a tensor of another element type than 32-bit float.
    FormatError wrongElementType(const char* role, const char* name, const std::string& found) const;

    Provider provider_;
    std::string model_;  // the model file's display path, for messages
    const OrtApi* api_ = nullptr;
    OrtSession* session_ = nullptr;
    OrtMemoryInfo* memory_ = nullptr;
    OrtRunOptions* runOptions_ = nullptr;
    std::mutex lock_;
};

}  // namespace quarvane
