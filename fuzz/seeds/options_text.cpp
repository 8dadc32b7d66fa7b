/*
 * Registers three options-screen text seeds: the writer's PIMM and credits texts, and a hand-made
 * mix of attribute tags, a control byte, CRLF, tabs, high bytes and an unclosed tag.
 */
#include "Seeds.h"
#include "support/OptionsScreenWriter.h"

namespace {

using quarvane::Bytes;
using quarvane::testing::OptionsScreenWriter;

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

const int registered = quarvane::seeds::add("options_text", [] {
    return std::vector<quarvane::seeds::Seed>{
        {"pimm.bin", bytesOf(OptionsScreenWriter::pimmText())},
        {"credits.bin", bytesOf(OptionsScreenWriter::creditsText())},
        {"mixed.bin", bytesOf("< A = \"/Ex/Gy\" >\r\n\x02Head\r\n\r\n\tTab\t\xff\xe1<B=\"/\"><C = \"open")},
    };
});

}  // namespace
