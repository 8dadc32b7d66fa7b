#include "shell/OnnxUpscaler.h"

#include <onnxruntime_c_api.h>

#include <algorithm>
#include <array>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <system_error>

#include "formats/FormatError.h"
#include "formats/GameFolder.h"
#include "formats/Latin1Case.h"

namespace quarvane {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> setting(const std::map<std::string, std::string>& environment, const char* name) {
    const auto found = environment.find(name);
    if (found == environment.end() || found->second.empty()) return std::nullopt;
    return found->second;
}

bool entryExists(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

bool samePath(const std::string& loaded, const fs::path& expected) {
#if defined(_WIN32)
    return latin1UpperCased(loaded) == latin1UpperCased(displayPath(expected));
#else
    return loaded == expected.string();
#endif
}

// The runtime's one environment, made on first use and kept for the life of the process.
OrtEnv* sharedEnvironment(const OrtApi* api, const std::function<void(OrtStatus*)>& check) {
    static std::mutex lock;
    static OrtEnv* environment = nullptr;
    const std::lock_guard guard(lock);
    if (environment == nullptr) check(api->CreateEnv(ORT_LOGGING_LEVEL_WARNING, "Quarvane", &environment));
    return environment;
}

}  // namespace

std::optional<OnnxUpscaler::Provider> OnnxUpscaler::providerFrom(std::string_view raw) {
    if (raw == "DirectML") return Provider::directML;
    if (raw == "CPU") return Provider::cpu;
    return std::nullopt;
}

std::string_view OnnxUpscaler::rawValue(Provider provider) { return provider == Provider::directML ? "DirectML" : "CPU"; }

std::optional<OnnxUpscaler::Files> OnnxUpscaler::locate(const std::map<std::string, std::string>& environment,
                                                        const std::optional<fs::path>& programFolder) {
    std::optional<fs::path> model;
    if (const auto value = setting(environment, "QUARVANE_HD_MODEL")) model = fs::path(*value);
    else if (programFolder) model = *programFolder / "VIZove.onnx";
    std::optional<fs::path> runtime;
    if (const auto value = setting(environment, "QUARVANE_ORT_DIR")) runtime = fs::path(*value);
    else runtime = programFolder;
    if (!model || !runtime) return std::nullopt;
    if (!entryExists(*model) || !entryExists(*runtime / runtimeLibrary)) return std::nullopt;
    return Files{*model, *runtime};
}

ModuleLoader::Module OnnxUpscaler::load(ModuleLoader& loader, const std::string& name, const fs::path& folder,
                                        const char* anchor) {
    std::error_code error;
    fs::path path = fs::absolute(folder / name, error);
    if (error) path = folder / name;
    if (fs::path resolved = fs::canonical(path, error); !error) path = std::move(resolved);
    const std::string shown = displayPath(path);

    ModuleLoader::Module module = loader.load(path);
    if (module == nullptr)
        throw FormatError(shown + " couldn’t be loaded (error " + std::to_string(loader.lastError()) + ")");
    const void* inside = nullptr;
    if (anchor != nullptr) {
        inside = loader.symbol(module, anchor);
        if (inside == nullptr) throw FormatError(name + " has no " + anchor);
    }
    const std::optional<std::string> loaded = loader.modulePath(module, inside);
    if (!loaded || !samePath(*loaded, path))
        throw FormatError(name + " came from " + (loaded ? displayPath(*loaded) : std::string("?")) + ", not " + shown);
    return module;
}

void OnnxUpscaler::check(void* status) const {
    if (status == nullptr) return;
    auto* failed = static_cast<OrtStatus*>(status);
    const char* message = api_->GetErrorMessage(failed);
    const std::string text = message ? message : "unknown error";
    api_->ReleaseStatus(failed);
    throw FormatError("ONNX Runtime: " + text);
}

OnnxUpscaler::OnnxUpscaler(const Files& files, Provider provider, ModuleLoader& loader) : provider_(provider) {
    const std::string library = runtimeLibrary;
#if defined(_WIN32)
    if (provider_ == Provider::directML) load(loader, "DirectML.dll", files.runtime, nullptr);
#else
    provider_ = Provider::cpu;
#endif
    ModuleLoader::Module runtime = load(loader, library, files.runtime, "OrtGetApiBase");

    using GetApiBase = const OrtApiBase*(ORT_API_CALL*)();
    const auto getApiBase = reinterpret_cast<GetApiBase>(loader.symbol(runtime, "OrtGetApiBase"));
    if (getApiBase == nullptr) throw FormatError(library + " has no OrtGetApiBase");
    const OrtApiBase* base = getApiBase();
    if (base == nullptr) throw FormatError(library + " gave no API");

    const char* versionText = base->GetVersionString ? base->GetVersionString() : nullptr;
    const std::string version = versionText ? versionText : "?";
    const OrtApi* api = version == runtimeVersion && base->GetApi ? base->GetApi(apiVersion) : nullptr;
    if (api == nullptr) throw FormatError(library + " is version " + version + ", not " + runtimeVersion);
    api_ = api;

    OrtEnv* environment = sharedEnvironment(api_, [this](OrtStatus* status) { check(status); });

    OrtSessionOptions* options = nullptr;
    check(api_->CreateSessionOptions(&options));
    struct ReleaseOptions {
        const OrtApi* api;
        OrtSessionOptions* options;
        ~ReleaseOptions() { api->ReleaseSessionOptions(options); }
    } releaseOptions{api_, options};
    check(api_->DisableMemPattern(options));
    check(api_->SetSessionExecutionMode(options, ORT_SEQUENTIAL));
#if defined(_WIN32)
    if (provider_ == Provider::directML) {
        using AppendDML = OrtStatus*(ORT_API_CALL*)(OrtSessionOptions*, int);
        const auto appendDML =
            reinterpret_cast<AppendDML>(loader.symbol(runtime, "OrtSessionOptionsAppendExecutionProvider_DML"));
        if (appendDML == nullptr) throw FormatError(library + " has no DirectML");
        check(appendDML(options, 0));
    }
#endif
    // The runtime takes the model's native path (UTF-16 on Windows, bytes elsewhere).
    OrtSession* session = nullptr;
    check(api_->CreateSession(environment, files.model.c_str(), options, &session));
    OrtMemoryInfo* memory = nullptr;
    if (OrtStatus* status = api_->CreateCpuMemoryInfo(OrtArenaAllocator, OrtMemTypeDefault, &memory)) {
        if (session) api_->ReleaseSession(session);
        check(status);
    }
    if (session == nullptr || memory == nullptr) {
        if (session) api_->ReleaseSession(session);
        if (memory) api_->ReleaseMemoryInfo(memory);
        throw FormatError("ONNX Runtime made no session");
    }
    session_ = session;
    memory_ = memory;
}

OnnxUpscaler::~OnnxUpscaler() {
    if (api_ == nullptr) return;
    if (session_) api_->ReleaseSession(session_);
    if (memory_) api_->ReleaseMemoryInfo(memory_);
}

std::vector<float> OnnxUpscaler::upscale(ByteView rgb, int width, int height) {
    if (width <= 0 || height <= 0 || rgb.size() != 3 * std::size_t(width) * std::size_t(height))
        throw std::invalid_argument("an upscaler picture is width x height RGB pixels");
    const std::size_t area = std::size_t(width) * std::size_t(height);
    std::vector<float> input(3 * area);
    for (std::size_t i = 0; i < area; ++i)
        for (std::size_t c = 0; c < 3; ++c) input[c * area + i] = float(rgb[3 * i + c]) / 255.0f;
    const std::array<std::int64_t, 4> shape{1, 3, height, width};

    const std::lock_guard guard(lock_);
    OrtValue* in = nullptr;
    OrtValue* out = nullptr;
    OrtTensorTypeAndShapeInfo* info = nullptr;
    struct Release {
        const OrtApi* api;
        OrtValue*& in;
        OrtValue*& out;
        OrtTensorTypeAndShapeInfo*& info;
        ~Release() {
            if (info) api->ReleaseTensorTypeAndShapeInfo(info);
            if (out) api->ReleaseValue(out);
            if (in) api->ReleaseValue(in);
        }
    } release{api_, in, out, info};

    check(api_->CreateTensorWithDataAsOrtValue(memory_, input.data(), input.size() * sizeof(float), shape.data(),
                                               shape.size(), ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT, &in));
    const char* inputName = "image";
    const char* outputName = "upscaled";
    check(api_->Run(session_, nullptr, &inputName, &in, 1, &outputName, 1, &out));

    check(api_->GetTensorTypeAndShape(out, &info));
    std::size_t count = 0;
    check(api_->GetDimensionsCount(info, &count));
    std::vector<std::int64_t> dims(count);
    check(api_->GetDimensions(info, dims.data(), count));
    const std::vector<std::int64_t> wanted{1, 3, 4 * std::int64_t(height), 4 * std::int64_t(width)};
    if (dims != wanted) {
        std::string list;
        for (const std::int64_t d : dims) list += (list.empty() ? "" : ", ") + std::to_string(d);
        throw FormatError("the model gave [" + list + "] for " + std::to_string(width) + "x" + std::to_string(height) +
                          ", not 4x");
    }
    void* data = nullptr;
    check(api_->GetTensorMutableData(out, &data));
    if (data == nullptr) throw FormatError("ONNX Runtime gave no picture");

    const float* planes = static_cast<const float*>(data);
    const std::size_t n = 16 * area;
    std::vector<float> result(3 * n);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t c = 0; c < 3; ++c) {
            const float v = planes[c * n + i];
            result[3 * i + c] = v <= 0.0f ? 0.0f : v > 1.0f ? 255.0f : v * 255.0f;
        }
    }
    return result;
}

}  // namespace quarvane
