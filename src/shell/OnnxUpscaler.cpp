/*
 * Runs a 4x image-upscaling model through ONNX Runtime, which is loaded at run time from a chosen
 * folder. `locate` picks the model and the runtime folder from the environment or the program
 * folder. The constructor loads the runtime library by a resolved path, checks that the module
 * came from that file and that its version matches exactly, then builds a session with the chosen
 * provider and checks the model's tensor types. `upscale` turns interleaved bytes into colour
 * planes, runs the model under the lock, and turns the planes back into interleaved 0 to 255
 * floats. All upscalers share one runtime environment, while each owns its session, memory info
 * and run options, which `release` frees.
 */
#include "shell/OnnxUpscaler.h"

#include <onnxruntime_c_api.h>

#include <algorithm>
#include <array>
#include <cstring>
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

// Empty values count as unset, so a variable set to nothing falls back to the program folder in
// `locate`.
std::optional<std::string> setting(const std::map<std::string, std::string>& environment, const char* name) {
    const auto found = environment.find(name);
    if (found == environment.end() || found->second.empty()) return std::nullopt;
    return found->second;
}

// symlink_status tests a link itself, not its target, so a dangling link counts as present. Any
// error leaves a status that exists() reports as absent.
bool entryExists(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// On Windows, file names compare without case, so both sides are upper-cased in display form.
// Elsewhere the bytes must match exactly; both sides were resolved (canonical in `load`, realpath
// in the POSIX loader).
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
    // Created once under the lock and returned to every later caller. When creation fails, `check`
    // throws and the guard unlocks, and a later call tries again while the pointer stays null.
    if (environment == nullptr) check(api->CreateEnv(ORT_LOGGING_LEVEL_WARNING, "Quarvane", &environment));
    return environment;
}

}  // namespace

// The match is exact and case-sensitive: "directml" or "cpu" give none.
std::optional<OnnxUpscaler::Provider> OnnxUpscaler::providerFrom(std::string_view raw) {
    if (raw == "DirectML") return Provider::directML;
    if (raw == "CPU") return Provider::cpu;
    return std::nullopt;
}

std::string_view OnnxUpscaler::rawValue(Provider provider) { return provider == Provider::directML ? "DirectML" : "CPU"; }

// Example: with QUARVANE_HD_MODEL set but neither QUARVANE_ORT_DIR nor a program folder, `runtime`
// stays empty and the result is none, whatever the model file.
std::optional<OnnxUpscaler::Files> OnnxUpscaler::locate(const std::map<std::string, std::string>& environment,
                                                        const std::optional<fs::path>& programFolder) {
    std::optional<fs::path> model;
    if (const auto value = setting(environment, "QUARVANE_HD_MODEL")) model = fs::path(*value);
    else if (programFolder) model = *programFolder / "VIZove.onnx";
    std::optional<fs::path> runtime;
    if (const auto value = setting(environment, "QUARVANE_ORT_DIR")) runtime = fs::path(*value);
    else runtime = programFolder;
    if (!model || !runtime) return std::nullopt;
    // Only existence is checked here, not whether the files are usable; the constructor finds that
    // out.
    if (!entryExists(*model) || !entryExists(*runtime / runtimeLibrary)) return std::nullopt;
    return Files{*model, *runtime};
}

ModuleLoader::Module OnnxUpscaler::load(ModuleLoader& loader, const std::string& name, const fs::path& folder,
                                        const char* anchor) {
    std::error_code error;
    // If the absolute form cannot be made, the joined path is used. canonical then resolves links
    // and dots when the file exists, so the path given to the loader is the same one the loaded
    // module's path is compared with.
    fs::path path = fs::absolute(folder / name, error);
    if (error) path = folder / name;
    if (fs::path resolved = fs::canonical(path, error); !error) path = std::move(resolved);
    const std::string shown = displayPath(path);

    ModuleLoader::Module module = loader.load(path);
    if (module == nullptr)
        throw FormatError(shown + " couldn’t be loaded (error " + std::to_string(loader.lastError()) + ")");
    // With an anchor, the exported symbol's address is what a dladdr-style loader needs to name
    // the module's file. The Windows loader ignores it and asks by module handle.
    const void* inside = nullptr;
    if (anchor != nullptr) {
        inside = loader.symbol(module, anchor);
        if (inside == nullptr) throw FormatError(name + " has no " + anchor);
    }
    const std::optional<std::string> loaded = loader.modulePath(module, inside);
    // Refuses the module unless its reported file equals `path`. The message names the other file,
    // or "?" when the loader could not say.
    if (!loaded || !samePath(*loaded, path))
        throw FormatError(name + " came from " + (loaded ? displayPath(*loaded) : std::string("?")) + ", not " + shown);
    return module;
}

// Takes an OrtStatus as void* so the header needs no runtime types; null means success. The
// message is copied before the status is released, and only then is the error thrown.
void OnnxUpscaler::check(void* status) const {
    if (status == nullptr) return;
    auto* failed = static_cast<OrtStatus*>(status);
    const char* message = api_->GetErrorMessage(failed);
    const std::string text = message ? message : "unknown error";
    api_->ReleaseStatus(failed);
    throw FormatError("ONNX Runtime: " + text);
}

std::string OnnxUpscaler::elementTypeName(int type) {
    // In the order of the runtime's ONNXTensorElementDataType.
    static constexpr std::array<const char*, 23> names{
        "undefined", "float32",   "uint8",      "int8",         "uint16",         "int16",
        "int32",     "int64",     "string",     "bool",         "float16",        "float64",
        "uint32",    "uint64",    "complex64",  "complex128",   "bfloat16",       "float8e4m3fn",
        "float8e4m3fnuz",         "float8e5m2", "float8e5m2fnuz", "uint4",        "int4"};
    // The type number indexes the table: 10 gives "float16", and a number outside it, such as 99,
    // gives "element type 99".
    if (type >= 0 && std::size_t(type) < names.size()) return names[std::size_t(type)];
    return "element type " + std::to_string(type);
}

FormatError OnnxUpscaler::wrongElementType(const char* role, const char* name, const std::string& found) const {
    return FormatError(model_ + ": its " + role + " “" + name + "” holds " + found + " values, not 32-bit floats");
}

void OnnxUpscaler::checkElementTypes() const {
    OrtAllocator* allocator = nullptr;
    check(api_->GetAllocatorWithDefaultOptions(&allocator));
    struct Side {
        const char* role;
        const char* name;
        bool input;
    };
    // One pass serves both sides, choosing input or output calls by `side.input`. Each side is
    // looked up by name among all of the session's tensors.
    for (const Side side : {Side{"input", "image", true}, Side{"output", "upscaled", false}}) {
        std::size_t count = 0;
        check(side.input ? api_->SessionGetInputCount(session_, &count) : api_->SessionGetOutputCount(session_, &count));
        for (std::size_t i = 0; i < count; ++i) {
            char* name = nullptr;
            check(side.input ? api_->SessionGetInputName(session_, i, allocator, &name)
                             : api_->SessionGetOutputName(session_, i, allocator, &name));
            // The match is decided before the runtime's copy of the name is freed; `name` is not
            // used after that.
            const bool wanted = name != nullptr && std::strcmp(name, side.name) == 0;
            if (name != nullptr) check(api_->AllocatorFree(allocator, name));
            if (!wanted) continue;
            OrtTypeInfo* info = nullptr;
            check(side.input ? api_->SessionGetInputTypeInfo(session_, i, &info)
                             : api_->SessionGetOutputTypeInfo(session_, i, &info));
            const OrtTensorTypeAndShapeInfo* tensor = nullptr;
            ONNXTensorElementDataType type = ONNX_TENSOR_ELEMENT_DATA_TYPE_UNDEFINED;
            // The first failing status is kept, and the type info is released before `check` may
            // throw, so it is freed on every path. A value that is not a tensor leaves `tensor`
            // null.
            OrtStatus* status = api_->CastTypeInfoToTensorInfo(info, &tensor);
            if (status == nullptr && tensor != nullptr) status = api_->GetTensorElementType(tensor, &type);
            api_->ReleaseTypeInfo(info);
            check(status);
            if (tensor == nullptr)
                throw FormatError(model_ + ": its " + side.role + " “" + side.name + "” is not a tensor");
            if (type != ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT) throw wrongElementType(side.role, side.name, elementTypeName(type));
        }
    }
    // A model without "image" or "upscaled" is left to its first run, which names what is missing.
}

// Pointers are nulled after release, so calling it again does nothing. Before api_ is set, nothing
// was created.
void OnnxUpscaler::release() {
    if (api_ == nullptr) return;
    if (runOptions_) api_->ReleaseRunOptions(runOptions_);
    if (session_) api_->ReleaseSession(session_);
    if (memory_) api_->ReleaseMemoryInfo(memory_);
    runOptions_ = nullptr;
    session_ = nullptr;
    memory_ = nullptr;
}

OnnxUpscaler::OnnxUpscaler(const Files& files, Provider provider, ModuleLoader& loader)
    : provider_(provider), model_(displayPath(files.model)) {
    const std::string library = runtimeLibrary;
#if defined(_WIN32)
    // DirectML.dll is loaded first from the runtime folder, through the same path check. It has no
    // anchor, since the Windows loader names a module by its handle.
    if (provider_ == Provider::directML) load(loader, "DirectML.dll", files.runtime, nullptr);
#else
    // Elsewhere the provider is set to CPU here, which `provider()` then reports to the caller.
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
    // The version string must equal runtimeVersion exactly. Any other release, or a base without
    // GetApi, yields no api, and the error names the version found.
    const OrtApi* api = version == runtimeVersion && base->GetApi ? base->GetApi(apiVersion) : nullptr;
    if (api == nullptr) throw FormatError(library + " is version " + version + ", not " + runtimeVersion);
    // Set before any `check` call, since check reads api_.
    api_ = api;

    // The lambda lets the shared environment report a failure through this upscaler's `check`.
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
        // 0 selects the first DirectML device.
        check(appendDML(options, 0));
    }
#endif
    // The runtime takes the model's native path (UTF-16 on Windows, bytes elsewhere).
    OrtSession* session = nullptr;
    check(api_->CreateSession(environment, files.model.c_str(), options, &session));
    OrtMemoryInfo* memory = nullptr;
    // session_ is not yet set, so release() would not free the session; it is released here before
    // check throws.
    if (OrtStatus* status = api_->CreateCpuMemoryInfo(OrtArenaAllocator, OrtMemTypeDefault, &memory)) {
        if (session) api_->ReleaseSession(session);
        check(status);
    }
    // A null result without an error status is refused too, freeing whichever of the two was made.
    if (session == nullptr || memory == nullptr) {
        if (session) api_->ReleaseSession(session);
        if (memory) api_->ReleaseMemoryInfo(memory);
        throw FormatError("ONNX Runtime made no session");
    }
    session_ = session;
    memory_ = memory;
    // From here on, session_ and memory_ belong to the object, and any failure frees them through
    // release().
    try {
        // One set of run options for every run, so that cancel can end the run in progress.
        check(api_->CreateRunOptions(&runOptions_));
        checkElementTypes();
    } catch (...) {
        release();  // no destructor runs for an object whose constructor throws
        throw;
    }
}

OnnxUpscaler::~OnnxUpscaler() { release(); }

void OnnxUpscaler::cancel() {
    // The runtime lets another thread set the flag while a run reads it; the lock is not taken,
    // since the run in progress holds it.
    if (api_ != nullptr && runOptions_ != nullptr) {
        // A failure to set the flag is dropped once its status is freed.
        if (OrtStatus* status = api_->RunOptionsSetTerminate(runOptions_)) api_->ReleaseStatus(status);
    }
}

std::vector<float> OnnxUpscaler::upscale(ByteView rgb, int width, int height) {
    // The byte count must match exactly: a 2x1 picture needs 6 bytes.
    if (width <= 0 || height <= 0 || rgb.size() != 3 * std::size_t(width) * std::size_t(height))
        throw std::invalid_argument("an upscaler picture is width x height RGB pixels");
    const std::size_t area = std::size_t(width) * std::size_t(height);
    std::vector<float> input(3 * area);
    for (std::size_t i = 0; i < area; ++i)
        for (std::size_t c = 0; c < 3; ++c) input[c * area + i] = float(rgb[3 * i + c]) / 255.0f;
    const std::array<std::int64_t, 4> shape{1, 3, height, width};

    // Only the run takes the lock, so the conversion above can go on while another thread's run is
    // in progress.
    const std::lock_guard guard(lock_);
    OrtValue* in = nullptr;
    OrtValue* out = nullptr;
    OrtTensorTypeAndShapeInfo* info = nullptr;
    // Holds references, so it frees whatever the calls below have set by the end of the scope, in
    // reverse order of creation. The tensor made below wraps `input`'s memory; `input` is declared
    // before this guard and so outlives the tensor.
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
    check(api_->Run(session_, runOptions_, &inputName, &in, 1, &outputName, 1, &out));

    check(api_->GetTensorTypeAndShape(out, &info));
    // The values are read as 32-bit floats below: any other type would be read past its end.
    ONNXTensorElementDataType type = ONNX_TENSOR_ELEMENT_DATA_TYPE_UNDEFINED;
    check(api_->GetTensorElementType(info, &type));
    if (type != ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT) throw wrongElementType("output", outputName, elementTypeName(type));
    std::size_t count = 0;
    check(api_->GetDimensionsCount(info, &count));
    std::vector<std::int64_t> dims(count);
    check(api_->GetDimensions(info, dims.data(), count));
    // Example: 100 wide by 50 high must come back as [1, 3, 200, 400]; anything else is reported
    // with the dimensions found.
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
    // Each output plane holds 4W x 4H = 16 x area values.
    const std::size_t n = 16 * area;
    std::vector<float> result(3 * n);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t c = 0; c < 3; ++c) {
            const float v = planes[c * n + i];
            // Planes go back to interleaved RGB scaled to 0..255: values at or below 0 give 0,
            // values above 1 give 255, and the results stay unrounded floats.
            result[3 * i + c] = v <= 0.0f ? 0.0f : v > 1.0f ? 255.0f : v * 255.0f;
        }
    }
    return result;
}

}  // namespace quarvane
