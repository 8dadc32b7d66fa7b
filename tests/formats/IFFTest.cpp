#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "formats/IFF.h"
#include "support/IFFWriter.h"
#include "support/TempGameFolder.h"
#include "support/Errors.h"

namespace quarvane {
namespace {

using W = testing::IFFWriter;

using testing::errorOf;

IFFNode plain(std::string id, std::int64_t offset, std::int64_t size) { return {std::move(id), {}, offset, size, {}}; }

TEST(IFF, ContainersAndTheirChildren) {
    const Bytes file = W::form("TEST", {W::chunk("VERS", Bytes{1, 2, 3, 4})});
    ASSERT_EQ(file.size(), 24u);
    const auto nodes = IFF::parse(file);
    const std::vector<IFFNode> expected = {{"FORM", "TEST", 12, 12, std::vector{plain("VERS", 20, 4)}}};
    EXPECT_EQ(nodes, expected);

    // All three container ids nest; the comparison is exact, so lower case or "CAT" without its
    // blank make plain chunks whose data starts right after the header.
    const Bytes mixed = W::concat({
        W::container("CAT ", "ABCD", {W::container("LIST", "EFGH", {W::chunk("DATA", Bytes{7, 7})})}),
        W::container("form", "TEST", {W::chunk("DATA", Bytes{})}),
        W::container("CATS", "TEST", {}),
    });
    const auto tree = IFF::parse(mixed);
    ASSERT_EQ(tree.size(), 3u);
    EXPECT_EQ(tree[0].type, "ABCD");
    ASSERT_EQ(tree[0].children->size(), 1u);
    EXPECT_EQ((*tree[0].children)[0].type, "EFGH");
    EXPECT_EQ((*tree[0].children)[0].children, std::vector{plain("DATA", 32, 2)});
    EXPECT_EQ(tree[1], plain("form", 42, 12));
    EXPECT_EQ(tree[2], plain("CATS", 62, 4));
}

TEST(IFF, ChunkWalkEdges) {
    // An odd size is followed by a pad byte.
    const Bytes odd = W::concat({W::chunk("ODD ", Bytes{1, 2, 3, 4, 5}), W::chunk("NEXT", Bytes{9})});
    EXPECT_EQ(IFF::parse(odd), (std::vector{plain("ODD ", 8, 5), plain("NEXT", 22, 1)}));

    // A chunk claiming more than remains keeps its claimed size and ends the walk.
    Bytes claims = W::concat({W::chunk("HEAD", Bytes{}), W::header("BIG ", 1000)});
    claims.resize(claims.size() + 10, 0);
    EXPECT_EQ(IFF::parse(claims), (std::vector{plain("HEAD", 8, 0), plain("BIG ", 16, 1000)}));

    // A tail shorter than a header is ignored.
    Bytes tail = W::chunk("ONE ", Bytes{1, 2});
    tail.insert(tail.end(), 7, 0xAB);
    EXPECT_EQ(IFF::parse(tail), std::vector{plain("ONE ", 8, 2)});

    // Ids keep all four bytes, zero bytes included.
    EXPECT_EQ(IFF::parse(W::chunk(std::string_view("A\0\xE9Z", 4), Bytes{}))[0].id, std::string("A\0\u00E9Z", 5));

    // A range: `from` beyond `to` is empty; `to` cuts the walk but not a container's children.
    const Bytes two = W::concat({W::form("TYPE", {W::chunk("IN  ", Bytes{1, 2})}), W::chunk("OUT ", Bytes{})});
    EXPECT_TRUE(IFF::parse(two, 10, 4).empty());
    const auto cut = IFF::parse(two, 0, 16);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].children, std::vector{plain("IN  ", 20, 2)});
    EXPECT_EQ(IFF::parse(two, 22).size(), 1u);
}

TEST(IFF, ContainersTooSmallForTheirType) {
    for (std::uint32_t size = 0; size < 4; ++size) {
        const Bytes file = W::concat({W::header("FORM", size), Bytes{'T', 'Y', 'P', 'E', 0, 0, 0, 0}});
        const auto nodes = IFF::parse(file);
        ASSERT_FALSE(nodes.empty()) << size;
        EXPECT_EQ(nodes[0].type, "TYPE") << size;
        EXPECT_EQ(nodes[0].size, std::int64_t(size) - 4) << size;
        EXPECT_EQ(nodes[0].children, std::vector<IFFNode>{}) << size;
    }
}

TEST(IFF, RangeBeyondTheBufferFails) {
    const Bytes file = W::chunk("ONE ", Bytes{1, 2});
    EXPECT_EQ(errorOf([&] { IFF::parse(file, 0, 40); }), "read of 4 bytes at 14 outside 10-byte buffer");
    EXPECT_EQ(errorOf([&] { IFF::parse(file, 6, 20); }), "read of 4 bytes at 10 outside 10-byte buffer");
}

// FORM headers nested `depth` deep, each holding the next; the innermost holds one plain chunk.
Bytes nestedForms(std::size_t depth) {
    const std::size_t total = depth * 12 + 8;
    Bytes file;
    file.reserve(total);
    for (std::size_t level = 0; level < depth; ++level) {
        const Bytes head = W::header("FORM", static_cast<std::uint32_t>(total - level * 12 - 8));
        file.insert(file.end(), head.begin(), head.end());
        file.insert(file.end(), {'N', 'E', 'S', 'T'});
    }
    const Bytes leaf = W::header("LEAF", 0);
    file.insert(file.end(), leaf.begin(), leaf.end());
    return file;
}

TEST(IFF, DeepNestingIsBounded) {
    auto nodes = IFF::parse(nestedForms(IFF::maxDepth));
    const IFFNode* node = &nodes.at(0);
    for (int level = 1; level < IFF::maxDepth; ++level) node = &node->children->at(0);
    EXPECT_EQ(node->children->at(0).id, "LEAF");

    for (std::size_t depth : {std::size_t(IFF::maxDepth) + 1, std::size_t(100000)})
        EXPECT_EQ(errorOf([&] { IFF::parse(nestedForms(depth)); }),
                  "IFF containers nest deeper than 64 levels (at offset 768)")
            << depth;
}

TEST(IFF, OverlappingContainersCannotMultiplyTheTree) {
    // Each 32-byte unit holds a FORM whose inner FORM claims the rest of the file, so the inner
    // walk runs on into the next unit as well as the outer one: without a bound the number of
    // nodes doubles with every unit.
    Bytes file;
    for (int unit = 0; unit < 30; ++unit) {
        const Bytes inner = W::concat({W::header("FORM", 0x7FFFFFF0), Bytes{'I', 'N', 'N', 'R'}, W::header("JUMP", 0)});
        const Bytes outer = W::concat({W::header("FORM", 24), Bytes{'O', 'U', 'T', 'R'}, inner});
        ASSERT_EQ(outer.size(), 32u);
        file.insert(file.end(), outer.begin(), outer.end());
    }
    EXPECT_EQ(errorOf([&] { IFF::parse(file); }).rfind("IFF chunks overlap", 0), 0u);
}

TEST(IFF, ReadsAnAiffFileMadeBySox) {
    if (std::system("command -v sox >/dev/null 2>&1") != 0) GTEST_SKIP() << "sox is not installed; cannot make an AIFF file";
    testing::TempGameFolder folder;
    const auto path = folder.root() / "tone.aiff";
    const std::string command = "sox -n -r 8000 -c 1 -b 16 '" + path.string() + "' synth 0.01 sine 440 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(path, std::ios::binary);
    const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    const auto nodes = IFF::parse(file);
    ASSERT_EQ(nodes.size(), 1u);
    const IFFNode& form = nodes[0];
    EXPECT_EQ(form.id, "FORM");
    EXPECT_EQ(form.type, "AIFF");
    EXPECT_EQ(form.offset, 12);
    EXPECT_EQ(form.size, static_cast<std::int64_t>(file.size()) - 12);

    const IFFNode* comm = nullptr;
    const IFFNode* ssnd = nullptr;
    for (const IFFNode& child : *form.children) {
        EXPECT_FALSE(child.children.has_value()) << child.id;
        if (child.id == "COMM") comm = &child;
        if (child.id == "SSND") ssnd = &child;
    }
    ASSERT_NE(comm, nullptr);
    ASSERT_NE(ssnd, nullptr);
    EXPECT_EQ(comm->size, 18);
    // COMM: channels (16 bits), frames (32 bits), sample bits (16 bits), all big-endian.
    EXPECT_EQ((u8(file, comm->offset) << 8) | u8(file, comm->offset + 1), 1);
    const std::int64_t frames = u32be(file, comm->offset + 2);
    EXPECT_EQ(frames, 80);
    EXPECT_EQ((u8(file, comm->offset + 6) << 8) | u8(file, comm->offset + 7), 16);
    // SSND: offset and block size, then the samples.
    EXPECT_EQ(ssnd->size, 8 + frames * 2);
    EXPECT_LE(ssnd->offset + ssnd->size, static_cast<std::int64_t>(file.size()));
}

}  // namespace
}  // namespace quarvane
