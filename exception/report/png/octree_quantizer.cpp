/*
 * Reduces a picture to at most 256 palette colours with an octree whose nodes live in FNodes and
 * refer to each other by index. AddColor descends one bit of each channel per level, creating
 * nodes as needed, and adds the colour to the leaf it reaches. It then calls Reduce while leaves
 * exceed kMaxColors; freed slots wait in FFreeNodes for NewNode to reuse. BuildPalette numbers the
 * leaves that IndexOf reads, so it must run after the last AddColor and before any IndexOf, the
 * order QuantizeImage keeps.
 */
#include "exception/report/png/octree_quantizer.h"

namespace zivovaduv {

namespace {

// Takes bit 7 minus Depth of red, green and blue as a 3-bit index; 0xFF0000 at depth 0 gives 4.
int ChildIndex(std::uint32_t rgb, int depth) {
    const int shift = 7 - depth;
    return static_cast<int>(((rgb >> (16 + shift)) & 1) << 2 | ((rgb >> (8 + shift)) & 1) << 1 |
                            ((rgb >> shift) & 1));
}

}  // namespace

TOctreeQuantizer::TOctreeQuantizer() {
    FReducible.fill(kNone);
    NewNode(0);
}

// Inner nodes are pushed on the head of their level's reducible list, so Reduce takes the most
// recent first; nodes at kLeafDepth are leaves and are counted.
std::int32_t TOctreeQuantizer::NewNode(int depth) {
    std::int32_t node;
    if (!FFreeNodes.empty()) {
        node = FFreeNodes.back();
        FFreeNodes.pop_back();
        FNodes[node] = TNode{};
    } else {
        node = static_cast<std::int32_t>(FNodes.size());
        FNodes.emplace_back();
    }
    TNode& made = FNodes[node];
    made.Children.fill(kNone);
    if (depth == kLeafDepth) {
        made.Leaf = true;
        ++FLeafCount;
    } else {
        made.NextReducible = FReducible[depth];
        FReducible[depth] = node;
    }
    return node;
}

// The slot is only listed here; NewNode clears it when reusing it.
void TOctreeQuantizer::FreeNode(std::int32_t node) {
    FFreeNodes.push_back(node);
}

void TOctreeQuantizer::AddColor(std::uint32_t rgb) {
    std::int32_t node = 0;
    for (int depth = 0; !FNodes[node].Leaf; ++depth) {
        const int child = ChildIndex(rgb, depth);
        if (FNodes[node].Children[child] == kNone) {
            // NewNode may grow FNodes and move its elements, so the parent is indexed again
            // instead of held by reference.
            const std::int32_t made = NewNode(depth + 1);
            FNodes[node].Children[child] = made;
        }
        node = FNodes[node].Children[child];
    }
    TNode& leaf = FNodes[node];
    ++leaf.Count;
    leaf.Red += (rgb >> 16) & 0xFF;
    leaf.Green += (rgb >> 8) & 0xFF;
    leaf.Blue += rgb & 0xFF;
    // Folding a node with one child removes no leaf, so more than one Reduce can be needed.
    while (FLeafCount > kMaxColors) {
        Reduce();
    }
}

// The deepest level that still has a reducible node is folded first, so every inner node below it
// has already become a leaf and its children are all leaves.
void TOctreeQuantizer::Reduce() {
    int depth = kLeafDepth - 1;
    while (depth > 0 && FReducible[depth] == kNone) {
        --depth;
    }
    const std::int32_t node = FReducible[depth];
    FReducible[depth] = FNodes[node].NextReducible;
    int children = 0;
    for (std::int32_t& child : FNodes[node].Children) {
        if (child == kNone) {
            continue;
        }
        const TNode& folded = FNodes[child];
        FNodes[node].Count += folded.Count;
        FNodes[node].Red += folded.Red;
        FNodes[node].Green += folded.Green;
        FNodes[node].Blue += folded.Blue;
        FreeNode(child);
        child = kNone;
        ++children;
    }
    FNodes[node].Leaf = true;
    // N children became one leaf, so three children lower the count by two.
    FLeafCount -= children - 1;
}

// Numbers the leaves depth-first in child order; the leaf count is at most 256 after each
// AddColor, so Next stays within the palette.
void TOctreeQuantizer::NumberLeaves(std::int32_t node, std::array<TRgb, 256>& palette, int& next) {
    TNode& current = FNodes[node];
    if (current.Leaf) {
        current.PaletteIndex = static_cast<std::uint8_t>(next);
        if (current.Count > 0) {
            palette[next] = TRgb{static_cast<std::uint8_t>(current.Red / current.Count),
                                 static_cast<std::uint8_t>(current.Green / current.Count),
                                 static_cast<std::uint8_t>(current.Blue / current.Count)};
        }
        ++next;
        return;
    }
    for (const std::int32_t child : current.Children) {
        if (child != kNone) {
            NumberLeaves(child, palette, next);
        }
    }
}

std::array<TRgb, 256> TOctreeQuantizer::BuildPalette() {
    std::array<TRgb, 256> palette{};
    int next = 0;
    NumberLeaves(0, palette, next);
    return palette;
}

// A colour whose path was never made falls to entry 0.
std::uint8_t TOctreeQuantizer::IndexOf(std::uint32_t rgb) const {
    std::int32_t node = 0;
    for (int depth = 0; !FNodes[node].Leaf; ++depth) {
        const std::int32_t child = FNodes[node].Children[ChildIndex(rgb, depth)];
        if (child == kNone) {
            return 0;
        }
        node = child;
    }
    return FNodes[node].PaletteIndex;
}

TIndexedImage QuantizeImage(const TRgbImage& image) {
    TOctreeQuantizer quantizer;
    for (const std::uint32_t pixel : image.Pixels) {
        quantizer.AddColor(pixel);
    }
    TIndexedImage result;
    result.Width = image.Width;
    result.Height = image.Height;
    result.RowSize = TIndexedImage::RowSizeFor(image.Width);
    result.Palette = quantizer.BuildPalette();
    // The padding bytes at the end of each row stay 0.
    result.Indices.assign(static_cast<std::size_t>(result.RowSize) * image.Height, 0);
    for (int y = 0; y < image.Height; ++y) {
        std::uint8_t* row = result.Indices.data() + static_cast<std::size_t>(y) * result.RowSize;
        for (int x = 0; x < image.Width; ++x) {
            row[x] = quantizer.IndexOf(image.At(x, y));
        }
    }
    return result;
}

}  // namespace zivovaduv
