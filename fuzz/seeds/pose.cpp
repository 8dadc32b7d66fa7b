/*
 * Registers three pose seeds from the sample figure type. The first joins its bed text, skeleton
 * and skin. The second is a skeleton with bad parent values and a hand-made skin. The third is the
 * bed text alone.
 */
#include "Seeds.h"
#include "support/BedWriter.h"
#include "support/FigureTypeWriter.h"
#include "support/IFFWriter.h"
#include "support/SkeletonWriter.h"

namespace {

using quarvane::Bytes;
using quarvane::testing::FigureTypeWriter;
using quarvane::testing::IFFWriter;
using quarvane::testing::SkeletonWriter;

const int registered = quarvane::seeds::add("pose", [] {
    const FigureTypeWriter figure = FigureTypeWriter::sample();
    const Bytes skeleton = SkeletonWriter::skeleton(figure.limbs);
    const Bytes skin = SkeletonWriter::skin(figure.links);
    // hostile is a copy, so figure.limbs stays intact for the first seed.
    auto hostile = figure.limbs;
    hostile[0].parent = 1;  // a later limb
    hostile[1].parent = 200;
    // hostile's skin list ends in 65535, the largest unsigned 16-bit value.
    return std::vector<quarvane::seeds::Seed>{
        {"figure.bin", IFFWriter::concat({figure.bed().bytes(), skeleton, skin})},
        {"hostile.bin", IFFWriter::concat({SkeletonWriter::skeleton(hostile), SkeletonWriter::skin({0, 1, 2, 65535})})},
        {"bed.txt", figure.bed().bytes()},
    };
});

}  // namespace
