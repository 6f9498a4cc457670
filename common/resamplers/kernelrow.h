// The inner work of the kernel filters: one output row from the source rows
// under its taps.
//
// What it computes: for each output pixel and each 16-bit sample slot,
// sum(w[k][l] x sample(row k, column first + l)) over the taps x taps
// integer weights of kernelweights.h, shifted right by 13 and clamped to
// 0..65535. The weights sum to 8192, so the sum is taken over samples less
// 32768 (signed 16-bit, the form the processor multiplies and adds in
// pairs) and 32768 x 8192 is added back: the result is the same integer.
// The sum fits 32 bits for every weight set that BuildPhaseWeights accepts.
//
// Layout: the source rows under the taps are kept in one plane per sample
// slot, column by column with the rows side by side: source row r at
// plane[x x taps + (r mod taps)]. The taps x taps samples of an output
// pixel then lie next to each other, and when the taps move down by d rows
// only the d new rows are written, over the ones that left. The weights are
// stored in the same order (tap column l, tap row k of an output row whose
// top row is t at l x taps + ((t + k) mod taps)), padded with zeros to
// WeightStride values, so each pixel is one straight dot product that the
// compiler turns into vector code.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/resamplers/kernelweights.h"

namespace kernel {

// Values per pixel in a phase-weight table: taps x taps, rounded up to a
// multiple of 8.
constexpr int WeightStride(int taps) { return (taps * taps + 7) & ~7; }

// int16 values of one slot's plane for a window of width pixels: the
// pixels' tap samples, then zeros that the padded weights read.
constexpr size_t PlaneStride(int width, int taps)
{
    return static_cast<size_t>(width) * taps + static_cast<size_t>(WeightStride(taps) - taps * taps);
}

// The place of source row r among the rows side by side.
constexpr int RingSlot(int64_t row, int taps)
{
    return static_cast<int>(((row % taps) + taps) % taps);
}

// Zeroes slots planes of PlaneStride values (the padding stays zero).
void ClearTapPlanes(int taps, int width, int slots, int16_t* planes);
// Puts one source row (width pixels of slots 16-bit samples) into its ring
// slot of the planes.
void PutTapRow(const uint16_t* row, int ringSlot, int taps, int width, int slots, int16_t* planes);

// The weights of every column phase for one row's tap weights, for an
// output row whose top row has the ring slot rotation: for phase p
// WeightStride(taps) values from p x WeightStride(taps). False when a set
// leaves the range in which the sums fit 32 bits (no kernel of this program
// comes near it).
bool BuildPhaseWeights(const double* rowWeights, const AxisTable& columns, int taps, int rotation, int16_t* out);

// One output row of count pixels (slots samples each) from the planes.
void ComputeRow(const int16_t* planes, int width, int slots, const int16_t* phaseWeights, const AxisTable& columns,
                int taps, int64_t count, uint16_t* out);

} // namespace kernel
