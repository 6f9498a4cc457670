// The two Photoshop image resources the TIFF codec reads and adjusts:
// ResolutionInfo (1005) and the grid and guides (1032). Blocks come from
// files, so every resource is bounds-checked before it is read or changed.
#pragma once

#include <cstdint>
#include <vector>

constexpr uint16_t kPhotoshopResolutionInfo = 1005;
constexpr uint16_t kPhotoshopGridAndGuides = 1032;

// The block forms a valid sequence of image resources (the metadata
// library's check).
bool IsValidPhotoshopBlock(const uint8_t* block, uint32_t size);

// The data of the first resource with the id: its offset in the block and
// its size, both inside the block. False when the block is not valid or has
// no such resource.
bool FindPhotoshopResource(const uint8_t* block, uint32_t size, uint16_t id, uint32_t& dataOffset,
                           uint32_t& dataSize);

// The horizontal and vertical resolution of ResolutionInfo, 16.16 fixed
// point numbers at offsets 0 and 8 (in pixels per inch whatever unit the
// resource names for display). False when there is no such resource or it
// is shorter than the 12 bytes that hold both.
bool ReadPhotoshopResolution(const uint8_t* block, uint32_t size, double& horizontal, double& vertical);

// The block as a resized image's file carries it: ResolutionInfo holds the
// new resolution, guide positions are scaled (horizontal guides by the
// vertical factor, vertical guides by the horizontal one) and the IPTC
// resource is left out (IPTC is written on its own). Guides that the
// resource's data does not hold are not touched, whatever count it states.
// Empty when the block is not valid or nothing remains.
std::vector<uint8_t> AdjustPhotoshopBlock(const uint8_t* block, uint32_t size, double horizontalDpi,
                                          double verticalDpi, double horizontalScale, double verticalScale);
