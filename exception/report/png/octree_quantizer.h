#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "exception/report/png/indexed_image.h"

namespace zivovaduv {

// Chooses at most 256 colours for a picture by octree quantisation. Each colour descends the
// tree by one bit of red, green and blue per level; the leaves count pixels and sum their
// colours. Whenever more than 256 leaves exist, the most recently made inner node of the
// deepest level is folded into one leaf. A picture of at most 256 colours keeps them exactly.
class TOctreeQuantizer {
  public:
    TOctreeQuantizer();

    void AddColor(std::uint32_t rgb);
    // The palette: the leaves in tree order, each the mean of its colours; the entries beyond
    // the leaves stay black. Numbers the leaves for IndexOf.
    std::array<TRgb, 256> BuildPalette();
    // The palette entry of the leaf the colour falls in; BuildPalette must have run and the
    // colour must have been added.
    std::uint8_t IndexOf(std::uint32_t rgb) const;

    int LeafCount() const { return FLeafCount; }

  private:
    static constexpr int kMaxColors = 256;
    static constexpr int kLeafDepth = 8;
    static constexpr std::int32_t kNone = -1;

    struct TNode {
        std::array<std::int32_t, 8> Children;
        std::int32_t NextReducible = kNone;
        bool Leaf = false;
        std::uint8_t PaletteIndex = 0;
        std::uint64_t Count = 0;
        std::uint64_t Red = 0;
        std::uint64_t Green = 0;
        std::uint64_t Blue = 0;
    };

    std::int32_t NewNode(int depth);
    void FreeNode(std::int32_t node);
    void Reduce();
    void NumberLeaves(std::int32_t node, std::array<TRgb, 256>& palette, int& next);

    std::vector<TNode> FNodes;
    std::vector<std::int32_t> FFreeNodes;
    std::array<std::int32_t, kLeafDepth> FReducible;
    int FLeafCount = 0;
};

// The picture as 8-bit palette indices, its palette chosen by TOctreeQuantizer.
TIndexedImage QuantizeImage(const TRgbImage& image);

}  // namespace zivovaduv
