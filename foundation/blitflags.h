// The flag word that every sampling, copying and drawing operation of
// QelImage takes.
//
//   bits 0-3    blend mode (BlendMode below)
//   bit 4       weight by the source pixel's alpha (ignored for sources
//               without alpha)
//   bits 5-7    interpolated sampling when scaling; the low byte of the
//               flag word then selects the kernel (kSample... below)
//   bit 8       edges wrap around instead of clamping (reading) or
//               clipping (writing)
//   bit 9       DrawRect: filled instead of outlined
//   bits 12-20  transparency 0-256 of what is drawn: 0 draws normally,
//               256 draws nothing
#pragma once

#include <cstdint>

// How a drawn colour s combines with the present pixel d, per 8-bit
// channel; the result replaces d.
enum BlendMode : unsigned {
    BlendCopy = 0,          // s, with s's alpha
    BlendAdd = 1,           // min(255, s + d), alpha 0
    BlendSubtract = 2,      // max(0, d - s), alpha 0
    BlendAverage = 3,       // (s + d) / 2, alpha 0
    BlendAddWrap = 4,       // (s + d) mod 256, alpha 0
    BlendSubtractWrap = 5,  // (d - s) mod 256, alpha 0
    BlendOr = 6,            // whole value s | d
    BlendAnd = 7,           // whole value s & d
    BlendXor = 8,           // whole value s ^ d
    BlendMultiply = 9,      // s * d / 256, alpha 0
    BlendMin = 10,          // min(s, d), alpha too
    BlendMax = 11,          // max(s, d), alpha too
    // Modes 12-15 give 0.
};

constexpr unsigned kBlendModeMask = 0x0F;
constexpr unsigned kBlendAlpha = 0x10;
constexpr unsigned kSampleInterpolate = 0xE0;
constexpr unsigned kQelImageWrapEdges = 0x100;
constexpr unsigned kDrawFilled = 0x200;
constexpr int kTransparencyShift = 12;
constexpr unsigned kTransparencyMask = 0x1FF000;
// Transparency 256: nothing is drawn.
constexpr unsigned kDrawNothing = 256u << kTransparencyShift;

// Kernel selectors: the low byte of the flag word. Below 32 nearest,
// 32-63 linear, 64-95 cubic Lagrange, 96 and above cubic B-spline. With
// any of bits 5-7 set the selector is 32 or more, so nearest sampling is
// never "interpolated".
constexpr unsigned kSampleLinear = 0x20;
constexpr unsigned kSampleCubic = 0x40;
constexpr unsigned kSampleBSpline = 0x60;

// Weights of the samplers: 1.0 is this value.
constexpr int kSampleWeightOne = 16384;

constexpr unsigned BlendModeOf(unsigned flags) { return flags & kBlendModeMask; }
constexpr unsigned TransparencyOf(unsigned flags) { return (flags & kTransparencyMask) >> kTransparencyShift; }
constexpr unsigned KernelSelectorOf(unsigned flags) { return flags & 0xFF; }
constexpr unsigned WithTransparency(unsigned flags, unsigned transparency)
{
    return (flags & ~kTransparencyMask) | ((transparency << kTransparencyShift) & kTransparencyMask);
}

// Weight of the kernel that the selector names at a distance in 16.16
// fixed point, with 1.0 = kSampleWeightOne.
int SampleKernelWeight(int distance, unsigned selector);

// Each of the four 8-bit channels (a * (256 - weight) + b * weight) / 256;
// weight 0-256.
uint32_t BlendArgb(uint32_t a, uint32_t b, unsigned weight);
