// The ONNX upscaler: its files, the checks of the runtime library (with a fake loader), and runs of
// small generated models through the real runtime that scripts/setup-deps installs.
#include "TestPaths.h"

#if defined(QUARVANE_TEST_MODELS)

#include <gtest/gtest.h>

#include <onnxruntime_c_api.h>

#include <filesystem>
#include <set>
#include <thread>

#include "formats/FormatError.h"
#include "formats/GameFolder.h"
#include "hires/HiResPack.h"
#include "hires/PixelPackBuilder.h"
#include "save/SaveFiles.h"
#include "shell/OnnxUpscaler.h"
#include "support/MiniGame.h"
#include "support/TempGameFolder.h"

namespace quarvane {
namespace {

namespace fs = std::filesystem;
using Provider = OnnxUpscaler::Provider;
using testing::MiniGameFolder;
using testing::TempGameFolder;

// Both folders come from the build's definitions: the folder holding the ONNX Runtime library and
// the folder of small generated test models.
const fs::path ortDir = QUARVANE_ORT_LIBRARY_DIR;
const fs::path models = QUARVANE_TEST_MODELS;

// Answers the message of the FormatError that the action throws, or "(no failure)" when it returns
// normally; any other exception passes through to the test.
std::string failure(const std::function<void()>& action) {
    try {
        action();
    } catch (const FormatError& error) {
        return error.what();
    }
    return "(no failure)";
}

// Each file is one byte long. The cases show that locate needs a model file and a runtime library
// to be present, and that QUARVANE_HD_MODEL and QUARVANE_ORT_DIR stand in for the program folder
// when they are set and not empty.
TEST(OnnxUpscaler, LocateNeedsTheModelAndTheRuntimeLibrary) {
    TempGameFolder temp;
    const fs::path program = temp.mkdirBeside("program");
    writeWholeFile(program / "VIZove.onnx", Bytes{1});
    writeWholeFile(program / OnnxUpscaler::runtimeLibrary, Bytes{1});
    const fs::path model = temp.writeBeside("models/other.onnx", Bytes{1});
    const fs::path runtime = temp.mkdirBeside("runtime");
    writeWholeFile(runtime / OnnxUpscaler::runtimeLibrary, Bytes{1});
    const fs::path bare = temp.mkdirBeside("bare");

    using Files = OnnxUpscaler::Files;
    struct Case {
        const char* name;
        std::map<std::string, std::string> environment;
        std::optional<fs::path> programFolder;
        std::optional<Files> expected;
    };
    const std::vector<Case> cases{
        {"beside the program", {}, program, Files{program / "VIZove.onnx", program}},
        {"empty variables count as unset", {{"QUARVANE_HD_MODEL", ""}, {"QUARVANE_ORT_DIR", ""}}, program,
         Files{program / "VIZove.onnx", program}},
        {"both variables", {{"QUARVANE_HD_MODEL", model.string()}, {"QUARVANE_ORT_DIR", runtime.string()}}, std::nullopt,
         Files{model, runtime}},
        {"no program folder and no model", {{"QUARVANE_ORT_DIR", runtime.string()}}, std::nullopt, std::nullopt},
        {"a model but no runtime folder", {{"QUARVANE_HD_MODEL", model.string()}}, std::nullopt, std::nullopt},
        {"no library in the runtime folder", {{"QUARVANE_ORT_DIR", bare.string()}}, program, std::nullopt},
        {"no model beside the program", {{"QUARVANE_ORT_DIR", runtime.string()}}, bare, std::nullopt},
    };
    // The environment is passed in as a map, so the process's own variables play no part.
    for (const Case& c : cases) EXPECT_EQ(OnnxUpscaler::locate(c.environment, c.programFolder), c.expected) << c.name;
}

TEST(OnnxUpscaler, ProvidersHaveTheirRawTexts) {
    EXPECT_EQ(OnnxUpscaler::providerFrom("DirectML"), Provider::directML);
    EXPECT_EQ(OnnxUpscaler::providerFrom("CPU"), Provider::cpu);
    EXPECT_EQ(OnnxUpscaler::providerFrom("cpu"), std::nullopt);
    EXPECT_EQ(OnnxUpscaler::rawValue(Provider::directML), "DirectML");
    EXPECT_EQ(OnnxUpscaler::rawValue(Provider::cpu), "CPU");
}

// ---- The library checks, with a fake loader and a fake API base ----

struct FakeBase {
    // These statics are shared by every case and by the function pointers handed to the code under
    // test, so each case resets them before it runs.
    static inline const char* version = "1.24.3";
    static inline bool giveApi = true;
    static inline int apiAsked = 0;
    static inline OrtApiBase base{};
    static inline bool nullBase = false;

    // Records which API version was asked for, so the test can check it. The one-byte table only
    // has to be a non-null pointer.
    static const OrtApi* ORT_API_CALL getApi(uint32_t version) noexcept {
        apiAsked = int(version);
        // Never used: every case fails before the table would be read.
        static const char table[1] = {};
        return giveApi ? reinterpret_cast<const OrtApi*>(table) : nullptr;
    }
    static const char* ORT_API_CALL versionString() noexcept { return version; }
    // This is the function the fake loader hands out as OrtGetApiBase; nullBase makes it answer no
    // base at all.
    static const OrtApiBase* ORT_API_CALL getApiBase() noexcept { return nullBase ? nullptr : &base; }
};

// Acts in place of the system's library loader. The loader object's own address serves as the
// module handle, and every path it is asked to load is recorded.
class FakeLoader : public ModuleLoader {
public:
    Module load(const fs::path& path) override {
        loadedPaths.push_back(path);
        return loads ? this : nullptr;
    }
    // Only the OrtGetApiBase symbol resolves, and only while hasSymbol is set.
    void* symbol(Module, const char* name) override {
        return hasSymbol && std::string(name) == "OrtGetApiBase" ? reinterpret_cast<void*>(&FakeBase::getApiBase) : nullptr;
    }
    // When reportedPath is set it overrides the answer. Otherwise the answer is the last path
    // loaded, which then matches the path that was asked for.
    std::optional<std::string> modulePath(Module, const void*) override {
        return reportedPath ? reportedPath : std::optional<std::string>(loadedPaths.back().string());
    }
    // A fixed error code, so the "not loaded" message reads "(error 2)".
    std::int64_t lastError() override { return 2; }

    bool loads = true;
    bool hasSymbol = true;
    std::optional<std::string> reportedPath;
    std::vector<fs::path> loadedPaths;
};

TEST(OnnxUpscaler, RuntimeLibraryChecksName) {
    TempGameFolder temp;
    // The path is made canonical so that the displayed path in the expected messages matches the
    // one the upscaler builds.
    const fs::path runtime = fs::canonical(temp.mkdirBeside("runtime"));
    const std::string library = OnnxUpscaler::runtimeLibrary;
    const std::string shown = displayPath(runtime / library);
    struct Case {
        const char* name;
        std::function<void(FakeLoader&)> setUp;
        std::string message;
    };
    // The cases show that a missing GetApi entry and a null API table give the same version
    // message as a wrong version, with the expected version shown twice.
    const std::vector<Case> cases{
        {"another version", [](FakeLoader&) { FakeBase::version = "1.24.2"; }, library + " is version 1.24.2, not 1.24.3"},
        {"no version text", [](FakeLoader&) { FakeBase::version = nullptr; }, library + " is version ?, not 1.24.3"},
        {"no version entry", [](FakeLoader&) { FakeBase::base.GetVersionString = nullptr; },
         library + " is version ?, not 1.24.3"},
        {"no API 24", [](FakeLoader&) { FakeBase::giveApi = false; }, library + " is version 1.24.3, not 1.24.3"},
        {"no GetApi", [](FakeLoader&) { FakeBase::base.GetApi = nullptr; }, library + " is version 1.24.3, not 1.24.3"},
        {"another file", [](FakeLoader& l) { l.reportedPath = "/usr/lib/" + std::string(OnnxUpscaler::runtimeLibrary); },
         library + " came from " + displayPath("/usr/lib/" + library) + ", not " + shown},
        {"not loaded", [](FakeLoader& l) { l.loads = false; }, shown + " couldn’t be loaded (error 2)"},
        {"no entry point", [](FakeLoader& l) { l.hasSymbol = false; }, library + " has no OrtGetApiBase"},
        {"no API base", [](FakeLoader&) { FakeBase::nullBase = true; }, library + " gave no API"},
    };
    for (const Case& c : cases) {
        FakeBase::version = "1.24.3";
        FakeBase::giveApi = true;
        FakeBase::nullBase = false;
        FakeBase::apiAsked = 0;
        FakeBase::base = OrtApiBase{&FakeBase::getApi, &FakeBase::versionString};
        FakeLoader loader;
        c.setUp(loader);
        // Only the constructor is exercised; it throws a FormatError before any model is read.
        EXPECT_EQ(failure([&] { OnnxUpscaler({runtime / "model.onnx", runtime}, Provider::cpu, loader); }), c.message)
            << c.name;
        // Whenever anything is loaded, the first load is the library in the given runtime folder
        // and not one found elsewhere.
        if (!loader.loadedPaths.empty()) {
            EXPECT_EQ(loader.loadedPaths.front(), runtime / library) << c.name;
        }
    }
    // The version is checked before the table is asked for; a matching version asks for API 24.
    FakeBase::version = "1.24.3";
    // The table is refused, so construction fails, but only after getApi has been called, which
    // lets the test read the version it was asked for.
    FakeBase::giveApi = false;
    FakeBase::nullBase = false;
    FakeBase::base = OrtApiBase{&FakeBase::getApi, &FakeBase::versionString};
    FakeLoader loader;
    failure([&] { OnnxUpscaler({runtime / "model.onnx", runtime}, Provider::cpu, loader); });
    // 24 is the API version that goes with the expected 1.24.3 library.
    EXPECT_EQ(FakeBase::apiAsked, 24);
}

// ---- The real runtime ----

bool runtimeInstalled() { return fs::exists(ortDir / OnnxUpscaler::runtimeLibrary); }

// A test that needs the real runtime is skipped, not failed, when the library file is absent from
// ortDir.
#define REQUIRE_RUNTIME()                                                                                    \
    if (!runtimeInstalled())                                                                                 \
    GTEST_SKIP() << "ONNX Runtime is not installed in " << ortDir.string() << " (scripts/setup-deps puts it there)"

// Returns a shared pointer because PixelPackBuilder takes the upscaler as one. The model name is
// resolved inside the test models folder.
std::shared_ptr<OnnxUpscaler> upscaler(const char* model, Provider provider = Provider::cpu) {
    return std::make_shared<OnnxUpscaler>(OnnxUpscaler::Files{models / model, ortDir}, provider);
}

// Fills the picture with fixed, seed-dependent bytes. For example, with seed 1 the first two bytes
// are 11 and 48.
Bytes picture(int width, int height, int seed) {
    Bytes rgb(3 * std::size_t(width) * std::size_t(height));
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>((i * 37 + std::size_t(seed) * 11) % 256);
    return rgb;
}

// Whether the upscaled picture is the nearest-neighbour 4x enlargement of the source.
void expectNearest(const std::vector<float>& out, const Bytes& rgb, int width, int height) {
    // There are 3 channels and 16 output pixels per source pixel, so a 5x3 source gives 720
    // floats.
    ASSERT_EQ(out.size(), 48 * std::size_t(width) * std::size_t(height));
    const std::size_t big = 4 * std::size_t(width);
    for (std::size_t y = 0; y < 4 * std::size_t(height); ++y)
        for (std::size_t x = 0; x < big; ++x)
            for (std::size_t c = 0; c < 3; ++c)
                ASSERT_NEAR(out[3 * (y * big + x) + c], rgb[3 * ((y / 4) * std::size_t(width) + x / 4) + c], 1e-3)
                    << x << "," << y;
}

TEST(OnnxUpscaler, X4ModelGivesFourTimesTheSize) {
    REQUIRE_RUNTIME();
    const auto x4 = upscaler("x4.onnx");
    const Bytes rgb = picture(5, 3, 1);
    expectNearest(x4->upscale(rgb, 5, 3), rgb, 5, 3);
}

// The x2 model doubles the picture instead of multiplying it by four, so its 64x64 result for a
// 32x32 input is refused.
TEST(OnnxUpscaler, RefusesModelsThatBreakTheContract) {
    REQUIRE_RUNTIME();
    EXPECT_EQ(failure([] { upscaler("x2.onnx")->upscale(picture(32, 32, 0), 32, 32); }),
              "the model gave [1, 3, 64, 64] for 32x32, not 4x");
    const std::string wrongName = failure([] { upscaler("wrongname.onnx")->upscale(picture(4, 4, 0), 4, 4); });
    // rfind at position 0 answering 0 means the message starts with the prefix; the next check
    // makes sure some runtime text follows it.
    EXPECT_EQ(wrongName.rfind("ONNX Runtime: ", 0), 0u) << wrongName;
    EXPECT_GT(wrongName.size(), std::string("ONNX Runtime: ").size());
    const std::string noModel = failure([] { upscaler("missing.onnx"); });
    EXPECT_EQ(noModel.rfind("ONNX Runtime: ", 0), 0u) << noModel;
}

TEST(OnnxUpscaler, RefusesModelsOfOtherValuesThanFloats) {
    REQUIRE_RUNTIME();
    // Of the right shape, so only the element type can refuse them; their values would otherwise
    // be read as 32-bit floats, past the end of the runtime's output.
    const struct {
        const char* model;
        std::string refusal;
    } cases[] = {
        {"u8out.onnx", "its output “upscaled” holds uint8 values, not 32-bit floats"},
        {"f16out.onnx", "its output “upscaled” holds float16 values, not 32-bit floats"},
        {"f16in.onnx", "its input “image” holds float16 values, not 32-bit floats"},
    };
    for (const auto& c : cases) {
        // Refused when loaded, before any picture: a build that makes its upscaler first and has
        // nothing to upscale must not count as a success.
        EXPECT_EQ(failure([&] { upscaler(c.model); }), displayPath(models / c.model) + ": " + c.refusal) << c.model;
        // The same refusal holds when upscaling is requested straight after loading.
        EXPECT_EQ(failure([&] { upscaler(c.model)->upscale(picture(4, 4, 0), 4, 4); }),
                  displayPath(models / c.model) + ": " + c.refusal)
            << c.model;
    }
}

TEST(OnnxUpscaler, CancelEndsTheRunAndEveryLaterOne) {
    REQUIRE_RUNTIME();
    const auto x4 = upscaler("x4.onnx");
    const Bytes rgb = picture(3, 2, 5);
    expectNearest(x4->upscale(rgb, 3, 2), rgb, 3, 2);
    // The runs share one set of run options, whose terminate flag the runtime checks as it runs.
    x4->cancel();
    for (int run = 0; run < 2; ++run) {
        const std::string stopped = failure([&] { x4->upscale(rgb, 3, 2); });
        EXPECT_EQ(stopped.rfind("ONNX Runtime: ", 0), 0u) << stopped;
    }
}

// A 2x1 picture upscaled four times gives 8x4 pixels, which is 96 floats.
TEST(OnnxUpscaler, OutputsAreHeldToTheByteRange) {
    REQUIRE_RUNTIME();
    // The model adds -0.5, 0.5 and 0.5 to the channels: the first pixel gives -0.5, 0.5 and 1.5;
    // the second, red 255, gives exactly 0.5 in red only when 255 went in as 1.0.
    const Bytes rgb{0, 0, 255, 255, 0, 0};
    const std::vector<float> out = upscaler("clamp.onnx")->upscale(rgb, 2, 1);
    ASSERT_EQ(out.size(), 3u * 8 * 4);
    // The first pixel gives -0.5, 0.5 and 1.5. These are held to 0, 127.5 and 255 after scaling by
    // 255.
    EXPECT_EQ((std::vector<float>(out.begin(), out.begin() + 3)), (std::vector<float>{0.0f, 127.5f, 255.0f}));
    // Float 12 is output pixel 4, the first one taken from the second source pixel. Its red is 1.0
    // − 0.5 = 0.5, which becomes 127.5, and its green and blue are 0 + 0.5, which also become
    // 127.5.
    EXPECT_EQ((std::vector<float>(out.begin() + 12, out.begin() + 15)), (std::vector<float>{127.5f, 127.5f, 127.5f}));
}

TEST(OnnxUpscaler, DirectMLRequestRunsOnTheCPUWhereItIsMissing) {
    REQUIRE_RUNTIME();
    // provider() reports the provider actually in use, not the one requested.
    const auto x4 = upscaler("x4.onnx", Provider::directML);
#if defined(_WIN32)
    EXPECT_EQ(x4->provider(), Provider::directML);
#else
    EXPECT_EQ(x4->provider(), Provider::cpu);
#endif
    const Bytes rgb = picture(2, 2, 3);
    expectNearest(x4->upscale(rgb, 2, 2), rgb, 2, 2);
}

TEST(OnnxUpscaler, ThreadsShareOneUpscaler) {
    REQUIRE_RUNTIME();
    const auto x4 = upscaler("x4.onnx");
    // Each thread uses different sizes, from 4x2 up to 10x7, so the runs on the shared upscaler
    // differ in shape.
    auto work = [&](int seed) {
        for (int i = 0; i < 6; ++i) {
            const int w = 3 + seed + i, h = 2 + i;
            const Bytes rgb = picture(w, h, seed * 10 + i);
            expectNearest(x4->upscale(rgb, w, h), rgb, w, h);
        }
    };
    std::thread first(work, 1), second(work, 2);
    first.join();
    second.join();
}

TEST(OnnxUpscaler, BuildsMiniGameArtWithTheRealRuntime) {
    REQUIRE_RUNTIME();
    MiniGameFolder folder(testing::MiniGame::withoutAnimatedTextures());
    const fs::path root = folder.folder.root() / "pack";
    // The 2 passed here is the scale that the final checks expect each cel to have.
    const PixelPackBuilder builder(folder.game(), root, 2, upscaler("x4.onnx"), std::nullopt,
                                   std::vector<std::string>{testing::MiniGame::crypt}, std::vector<std::string>{},
                                   std::nullopt, 0xC0000000, 24);
    // The first callback answers false on every call, and the other callbacks ignore what they are
    // given.
    builder.run([] { return false; }, [](double) {}, [](const std::string&) {}, [](const std::string&) {});
    ASSERT_TRUE(PixelPackBuilder::isComplete(root));

    // Each key maps to the size of its source, for comparison with the cel written under that key.
    std::map<std::string, std::pair<int, int>> sources;  // key -> source size
    for (const auto& texture : builder.textureFrames()) sources[texture.rel] = {texture.width, texture.height};
    const auto crypt = builder.roomEntries(testing::MiniGame::crypt);
    // Room frames whose mask is not all zero are added under rooms/CRYPT/<name>.<frame>.
    for (const auto& entry : crypt.entries)
        for (std::size_t f = 0; f < entry.frames.size(); ++f)
            if (entry.frames[f].mask != Bytes(entry.frames[f].mask.size(), 0))
                sources.emplace("rooms/CRYPT/" + entry.name + "." + std::to_string(f),
                                std::pair{entry.frames[f].width, entry.frames[f].height});
    // The mini game's textures and masked crypt frames are expected to make nine cels.
    ASSERT_EQ(sources.size(), 9u);
    for (const auto& [key, size] : sources) {
        const auto cel = HiResPack::decode(readWholeFile(HiResPack::celPath(root, key)));
        ASSERT_TRUE(cel) << key;
        // Each cel is twice its source size in both directions, matching the builder's scale of 2.
        EXPECT_EQ(cel->width, 2 * size.first) << key;
        EXPECT_EQ(cel->height, 2 * size.second) << key;
    }
}

}  // namespace
}  // namespace quarvane

#endif
