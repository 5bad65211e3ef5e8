// PacketWork: a sound packet's work from its mode's mapping: the transform of its block, its channel
// couplings, and its residues' partitions, stages and books.
#include "PacketWork.h"

#include "SetupWalk.h"

#include <algorithm>

namespace vsm {

namespace {

// A floor of type 1 reads at most 65 posts a channel, a codeword each and one for each partition's
// class.
constexpr long kFloorCodewords = 2 * 65;

struct BlockCost {
    long blocks = 0, codewords = 0;
};

// A packet of `n` frames decoded with the mapping.
BlockCost MappingCost(const SetupFacts& setup, const SetupMapping& mapping, int channels, long n) {
    BlockCost cost;
    cost.blocks = n * channels + SOUND_BLOCK_WORK + mapping.couplingSteps * (n / 2) / SOUND_COUPLING_VALUES;
    cost.codewords = kFloorCodewords * channels;
    for (size_t submap = 0; submap < mapping.submapFloorResidue.size(); submap++) {
        const long inSubmap = static_cast<long>(
            std::count(mapping.channelSubmap.begin(), mapping.channelSubmap.end(), static_cast<int>(submap)));
        if (inSubmap == 0) continue;
        const SetupResidue& r =
            setup.residues[static_cast<size_t>(mapping.submapFloorResidue[submap].second)];
        // A residue of type 2 reads its channels as one vector, interleaved; the others each alone.
        const long vectors = r.type == 2 ? 1 : inSubmap;
        const long values = r.type == 2 ? n / 2 * inSubmap : n / 2;
        const long end = std::min<long>(r.end, values);
        const long partitions = end > static_cast<long>(r.begin) ? (end - r.begin) / r.partition : 0;
        if (partitions == 0) continue;
        cost.blocks += static_cast<long>(r.stages) * partitions * vectors;
        const long classDim = std::max<long>(1, setup.books[static_cast<size_t>(r.classBook)].dim);
        long words = (partitions + classDim - 1) / classDim;
        for (int s = 0; s < r.stages; s++) {
            long most = 0; // words a partition reads at this stage, in its costliest classification
            for (const auto& stages : r.books) {
                const int book = stages[static_cast<size_t>(s)];
                if (book < 0) continue;
                const long dim = std::max<long>(1, setup.books[static_cast<size_t>(book)].dim);
                most = std::max<long>(most, (r.partition + dim - 1) / dim);
            }
            words += most * partitions;
        }
        cost.codewords += words * vectors;
    }
    return cost;
}

} // namespace

long PacketWork::Of(int longBlock, long bytes) const {
    const size_t b = longBlock ? 1 : 0;
    // No more codewords than bits, nor than the partitions ask for; each searched for when the
    // bytes pay for it.
    const long read = std::min(codewords[b], 8 * std::max(0L, bytes));
    const long searched =
        std::min(SOUND_PACKET_BYTE_WORK * std::max(0L, bytes), SOUND_SEARCHED_CODEWORD_WORK * codewords[b]);
    return blocks[b] + std::max(SOUND_CODEWORD_WORK * read, searched);
}

PacketWork PacketWorkOf(const SetupFacts& setup, int channels, std::array<long, 2> blockSizes) {
    PacketWork work;
    if (!setup.whole) return work;
    for (const SetupMode& mode : setup.modes) {
        const size_t b = mode.longBlock ? 1 : 0;
        const BlockCost cost =
            MappingCost(setup, setup.mappings[static_cast<size_t>(mode.mapping)], channels, blockSizes[b]);
        work.blocks[b] = std::max(work.blocks[b], cost.blocks);
        work.codewords[b] = std::max(work.codewords[b], cost.codewords);
    }
    return work;
}

} // namespace vsm
