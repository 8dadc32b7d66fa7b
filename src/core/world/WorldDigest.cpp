// The state digest: one canonical text of the simulated world and its script machine, hashed once.
// Recordings carry it at checkpoints, and a replay compares its own against them, so the text
// must come out the same on every run and build: only ordered containers feed it, and numbers are
// written in one exact form each.
#include <charconv>
#include <cmath>

#include "formats/Sha256.h"
#include "script/ScriptVM.h"
#include "world/Figure.h"
#include "world/Item.h"
#include "world/World.h"

namespace quarvane {

namespace {

class DigestText {
public:
    std::string out;

    DigestText& word(std::string_view text) {
        if (!out.empty() && out.back() != '\n') out += ' ';
        out += text;
        return *this;
    }
    DigestText& number(std::int64_t n) {
        char buffer[24];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, n).ptr;
        return word(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
    }
    DigestText& flag(bool on) { return word(on ? "true" : "false"); }
    DigestText& optional(const std::optional<std::string>& text) { return word(text ? std::string_view(*text) : "-"); }
    // The shortest text that reads back as the same double, with ".0" after a whole number.
    DigestText& real(double value) {
        word("");
        appendReal(value);
        return *this;
    }
    DigestText& position(const std::optional<Vec3d>& pos) {
        if (!pos) return word("-");
        word("vec3(");
        for (std::size_t i = 0; i < 3; ++i) {
            if (i) out += ", ";
            appendReal((*pos)[i]);
        }
        out += ')';
        return *this;
    }
    template <typename Range>
    DigestText& integers(const Range& values) {
        word("[");
        bool first = true;
        for (const auto v : values) {
            if (!first) out += ", ";
            first = false;
            char buffer[24];
            const auto end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::int64_t>(v)).ptr;
            out.append(buffer, end);
        }
        out += ']';
        return *this;
    }
    void endLine() { out += '\n'; }

private:
    void appendReal(double value) {
        char buffer[64];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
        const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
        out += text;
        // Digits alone (with a sign) are a whole number; exponents, "inf" and "nan" stay as they are.
        if (text.find_first_not_of("-0123456789") == std::string_view::npos) out += ".0";
    }
};

}  // namespace

std::string World::stateDigestText() const {
    DigestText d;
    d.out.reserve(4096);
    const ScriptVM* machine = vm();

    const PyRandom::State random = rng.state();
    d.word("frames").number(frames).word("tick").number(machine ? machine->tick : 0);
    d.word("level").word(level).word("camera").optional(camera).word("player").optional(playerName_);
    d.word("rng").number(random.index).integers(random.mt);
    if (godMode_) d.word("god");
    d.endLine();

    for (const std::string& key : figures.keys()) {
        const Figure& f = **figures.get(key);
        d.word("F").word(f.name).word(f.type).position(f.pos).real(f.heading).optional(f.motion);
        d.number(f.idx).number(f.phase).flag(f.loop).flag(f.combat).flag(f.spar).flag(f.invulnerable);
        d.flag(f.hidden).flag(f.gravity).flag(f.bouncy).flag(f.finished).flag(f.frozen).flag(f.falling);
        d.number(f.hold).number(f.vx).number(f.vy).number(f.vz).integers(f.step).optional(f.enemy);
        d.endLine();
    }
    for (const std::string& key : items.keys()) {
        const Item& item = **items.get(key);
        d.word("I").word(item.key).word(item.type).optional(item.owner).optional(item.slot).position(item.pos);
        d.flag(item.hidden).integers(item.vel);
        d.endLine();
    }
    if (!machine) return std::move(d.out);

    // std::map orders its keys by plain byte comparison, which for UTF-8 is code point order.
    for (const auto& [name, value] : machine->globals) {
        d.word("G").word(name).word(genericText(value));
        d.endLine();
    }
    for (const auto& [key, record] : machine->objects) {
        d.word("O").word(key).word(genericListText(record));
        d.endLine();
    }
    for (const std::shared_ptr<ScriptProcess>& p : machine->processes()) {
        d.word("P").number(p->handle).word(p->block ? std::string_view(p->block->name) : "-");
        d.number(p->pc).number(p->wake).word(genericListText(ScriptValue::List(p->locals.begin(), p->locals.end())));
        d.endLine();
    }
    return std::move(d.out);
}

std::string World::stateDigest() const {
    const std::string text = stateDigestText();
    return Sha256::hex(ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace quarvane
