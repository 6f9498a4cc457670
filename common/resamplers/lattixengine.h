// The Lattix interpolation engine: the program's own edge-adaptive
// enlargement.
//
// What it computes: one source rectangle resampled onto one destination
// rectangle, row by row, on 8-bit samples packed four to a 32-bit word
// (channel c in bits 8c..8c+7). Every output pixel of an enlargement (or
// of a reduction in height only) is a blend of a Lanczos3 and a cubic
// B-spline sample of the band, weighted by the B-spline sample of the
// local edge strength, whose value is then shaped inside the local
// minimum..maximum range: pushed along an ease curve, the more the
// stronger the edge. A reduction in width takes a cubic sample instead.
// Two options act on top: anti-aliasing of staircase edges in the source
// band (lattixbands.h), and artificial detail, a gradient noise modulated
// by the texture detail of three reduced levels of the band, added to the
// colour channels (never to alpha). All weights are fixed point with 14
// fraction bits (lattixtables.h).
//
// Support: 6 x 6 source pixels (Lanczos3) around the sample position, 4 x 4
// for the B-spline and cubic samples; the minimum, maximum and edge bytes
// sampled there reach 2 more pixels. Positions are in 1/N source pixel,
// output pixel j at round((srcX + (srcW / dstW - 1) / 2) N) + floor(round(N
// srcW) j / dstW): exact in 64 bits for any size.
//
// Edge rule: the band keeps 32 columns and rows beyond the source
// rectangle; what lies outside the image is read as the parameter block
// reads it (the filter's accessors repeat the edge pixel). Band rows and
// columns that no step computes (the outermost one or two of each plane)
// hold zero (after a move, rows at the band's end hold what the plane held
// there before), and no sample reaches them.
//
// Where the band sits shows in two places: the detail levels pair the
// band's rows and columns from its first ones, and the anti-aliasing of
// the rows near a band's end tries only the templates that fit in the
// band (those rows are kept when the band moves on). A region, or a run
// resumed at a later row, whose band sits otherwise can differ there from
// the whole run; without detail and anti-aliasing it gives the same bytes.
//
// Precision: integers throughout (products in 32 bits, the detail step in
// 64 bits); shifts of negative values round toward minus infinity. The
// result depends only on the settings and the pixels, never on the number
// of threads.
//
// Limits: a band of source rows about 256 KiB of words, at least 80 rows,
// moves (keeping the rows it still needs) when an output row needs rows
// beyond it; its five planes take 20 bytes per pixel of the band: about
// half a gigabyte for a 300000-pixel-wide source. A failed allocation ends
// the run before any row is read. Source rectangles up to 2^30 pixels.
//
// How it runs: the run's thread reads the source rows, prepares each band
// position (each step's rows computed in parallel) and writes the output
// rows in order, polling for abort before each; worker threads compute
// the output rows of one band position, a few rows of a tile of 1024
// columns at a time, the estimator through the tap planes of
// lattixrows.h. Everything but the read-only gradient table and templates
// belongs to the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/resamplers/lattixbands.h"
#include "common/resamplers/lattixrows.h"
#include "common/resamplers/lattixtables.h"
#include "foundation/geometry.h"

class RowParallel;

namespace lattix {

// One coordinate of the noise taken apart: the hash terms of its lattice
// point and the next one, its fraction and the fraction eased.
struct NoiseAxis {
    uint32_t hash = 0;
    uint32_t nextHash = 0;
    int32_t fraction = 0;
    int32_t eased = 0;
};

} // namespace lattix

// The parameter block of one run: the filter fills it, the engine reads
// the settings, talks to the source and the output through it and counts
// its progress in it.
class LattixParams {
public:
    LattixParams() = default;
    LattixParams(const LattixParams&) = delete;
    LattixParams& operator=(const LattixParams&) = delete;
    virtual ~LattixParams();

    // The engine's window of source rows and columns: band column 0 is
    // source column x0, window row 0 is source row y0.
    virtual void SetSourceRegion(int x0, int y0, int width, int height) = 0;
    // Source row y0 + row into the band width of words. False stops the
    // run.
    virtual bool ReadSourceRows(int row, uint32_t* words) = 0;
    // Output row `row` of the destination rectangle (0 = its top row),
    // count words. False stops the run.
    virtual bool WriteOutputRow(int row, const uint32_t* words, int count) = 0;
    // Polled on the run's thread once per row and between the steps of a
    // band position.
    virtual bool IsAborted() { return false; }
    // progressDone has changed (on the run's thread).
    virtual void OnProgress() {}

    int channelCount = lattix::kMaxChannels;  // 1..4
    FloatRect sourceRect;                     // source pixels
    IntRect destinationRect;
    float sensitivityFactor = 0.22f;
    float gradientWeight = 0.7f;
    float curvatureWeight = 0.4f;
    bool antiAliasing = false;
    // Strength of the artificial detail, 0 = off.
    int artificialDetail = 0;
    // The channels that take the artificial detail's noise: bit c for
    // channel c. The filter leaves alpha out.
    uint32_t noiseChannels = (1u << lattix::kMaxChannels) - 1;
    // Before the run: the first row to compute (the rows above are there
    // already); after it: the first row not written.
    int rowsDone = 0;
    // Output pixels written and in all (rows done x width, width x height).
    int64_t progressDone = 0;
    int64_t progressTotal = 1;
    // Output rows computed at once (1 or more).
    int threadCount = 1;
    // The most bytes the run may take for its planes, tables and rows (0 =
    // as many as the system gives): lets a test see a refused allocation.
    size_t memoryLimit = 0;
    // The estimator's plain loop over the band's words instead of its
    // vector form, and the artificial detail pixel by pixel from its
    // formula instead of row by row (the tests compare the two; both give
    // the same bytes).
    bool referenceSampling = false;
};

enum class LattixResult {
    kFinished,     // every row written
    kStopped,      // the block said stop (abort, or a failed read or write)
    kOutOfMemory,  // nothing was read or written
    kInvalid,      // the rectangles or the channel count cannot be run
};

class LattixEngine {
public:
    explicit LattixEngine(LattixParams& params);
    LattixEngine(const LattixEngine&) = delete;
    LattixEngine& operator=(const LattixEngine&) = delete;
    ~LattixEngine();

    // Sets up, then computes rows from params.rowsDone to the last one.
    LattixResult Run();

    // After set-up (Run), for tests.
    int GetSubPixelBits() const { return m_tables.subPixelBits; }
    int GetBandWidth() const { return m_bandWidth; }
    int GetBandHeight() const { return m_bandHeight; }
    bool UsesEstimator() const { return m_bEstimator; }
    // Band positions taken, source rows read.
    int GetBandMoves() const { return m_bandMoves; }
    int64_t GetRowsRead() const { return m_rowsRead; }
    // The largest number of row threads the run used.
    int GetThreadsUsed() const { return m_threadsUsed; }

private:
    struct Batch;
    struct DetailRowData;
    struct WorkerScratch;

    // False when there is nothing to run, with the result to answer.
    bool SetUp(LattixResult& result);
    // A zeroed plane of the run; false when memory runs out.
    bool AllocatePlane(lattix::Plane& plane, int width, int height);
    template <class T>
    bool AllocateArray(std::unique_ptr<T[]>& array, size_t count);
    bool Charge(size_t bytes);
    // The output row's position in 1/N source rows, and its source row.
    int64_t RowPosition(int64_t row) const;
    int64_t RowTop(int64_t row) const { return RowPosition(row) >> m_tables.subPixelBits; }
    bool NeedsMove(int64_t top) const;
    // Moves the band to the rows top - 32 .. and prepares them; false when
    // the run must stop.
    bool PrepareBand(int64_t top, RowParallel& pool);
    // step (y) for the rows begin..end-1, polling for abort between rows.
    template <class F>
    bool ForRows(RowParallel& pool, int begin, int end, F step);
    bool BuildDetailLevels(RowParallel& pool);
    bool AllocateScratch(int slots);
    // Output rows firstRow..endRow-1 of one tile of columns into rows (the
    // first row's words, the destination width apart).
    void ComputeTile(int64_t firstRow, int64_t endRow, int tile, WorkerScratch& scratch, uint32_t* rows) const;
    template <int C>
    void ComputeTileOf(int64_t firstRow, int64_t endRow, int tile, WorkerScratch& scratch, uint32_t* rows) const;
    const lattix::PixelWeights* RowWeights(WorkerScratch& scratch, int fy, int bandRow) const;
    DetailRowData RowDetail(int64_t y) const;
    template <int C>
    uint32_t Estimate(int column, int fx, int bandRow, int fy) const;
    template <int C>
    uint32_t Cubic(int column, int fx, int bandRow, int fy) const;
    // The detail of one pixel, straight from its formula (the reference),
    // and of count pixels from output column j0 on, the same bytes with the
    // row's weights and the cells' gradients taken once.
    template <int C>
    uint32_t AddDetail(uint32_t word, size_t column, const DetailRowData& row) const;
    template <int C>
    uint32_t WithDetail(uint32_t word, int64_t acc) const;
    template <int C>
    void AddDetailRow(uint32_t* words, int j0, int count, const DetailRowData& row) const;
    const lattix::Plane& Working() const { return m_bAntiAliasing ? m_antiAliased : m_source; }

    LattixParams& m_params;
    int m_channels = 0;
    bool m_bEstimator = true;
    bool m_bAntiAliasing = false;
    bool m_bEdges = true;
    int m_detail = 0;

    int m_bandWidth = 0;
    int m_bandHeight = 0;
    int m_x0 = 0;
    int m_y0 = 0;
    int m_windowHeight = 0;
    int64_t m_bandFirstRow = 0;
    bool m_bBandEmpty = true;

    lattix::WeightTables m_tables;
    lattix::EdgeWeights m_edgeWeights;
    int32_t m_sensitivity = 0;

    // The planes and their storage.
    std::vector<std::unique_ptr<uint32_t[]>> m_storage;
    lattix::Plane m_source;
    lattix::Plane m_antiAliased;
    lattix::Plane m_edge;
    lattix::Plane m_minimum;
    lattix::Plane m_maximum;
    lattix::Plane m_levels[3];

    // Output positions.
    int64_t m_startX = 0;
    int64_t m_spanX = 0;
    int64_t m_startY = 0;
    int64_t m_spanY = 0;
    // Per output column: its position, its first tap column in the band
    // (of the 4-tap tables) and its fraction.
    std::unique_ptr<int64_t[]> m_columnX;
    std::unique_ptr<int32_t[]> m_columnTap;
    std::unique_ptr<int32_t[]> m_columnFraction;
    // The estimator's vector form: each column's index among the distinct
    // fractions (when there are few, so that a row's weights are tables).
    bool m_bVector = false;
    bool m_bPhaseTables = false;
    std::unique_ptr<int32_t[]> m_columnPhase;
    std::vector<int32_t> m_phaseFractions;
    std::vector<std::unique_ptr<WorkerScratch>> m_scratch;
    // The noise's scale factors: trunc(dstW / srcW), trunc(dstH / srcH).
    int64_t m_noiseScaleX = 0;
    int64_t m_noiseScaleY = 0;
    // With artificial detail, per output column and level: the first tap
    // column and the fraction in the level, and the noise's x.
    std::unique_ptr<int32_t[]> m_levelTap[3];
    std::unique_ptr<int32_t[]> m_levelFraction[3];
    std::unique_ptr<lattix::NoiseAxis[]> m_noiseX[3];
    // The detail row by row (not the reference's pixel by pixel), with per
    // output column and level its four B-spline weights as 16-bit values,
    // twice.
    bool m_bDetailRows = false;
    std::unique_ptr<uint16_t[]> m_levelWeightsX[3];

    size_t m_bytesTaken = 0;
    bool m_bStop = false;
    int m_bandMoves = 0;
    int64_t m_rowsRead = 0;
    int m_threadsUsed = 1;
};

namespace lattix {

// The engine's per-pixel pieces, for tests (the contrast shaping is in
// lattixrows.h).
// The gradient noise at (X, Y) in 1/16384 pixels.
int64_t GradientNoise(int64_t x, int64_t y, const WeightTables& tables);
// The index of lattice point (i, j) in the gradient table.
int GradientIndex(int64_t i, int64_t j);
// x (prime 14629) or y (prime 14633) of the noise.
NoiseAxis NoiseAxisOf(int64_t v, uint32_t prime, const WeightTables& tables);
int64_t GradientNoise(const NoiseAxis& x, const NoiseAxis& y);
constexpr uint32_t kNoisePrimeColumn = 14629;
constexpr uint32_t kNoisePrimeRow = 14633;

} // namespace lattix
