// The Lattix XL core: its weights and tables against their formulas, the
// values it derives from its settings, the skin test, the easing curve and
// the detail step; then whole runs: flat areas stay flat, every sample
// equals a plain per-pixel evaluation of the rules (clamped pixel fetches,
// no windows, no scratch arrays) over enlargements, reductions, integer
// sample positions, offset rectangles and every 8-bit layout, the skin test
// sees the same colours in both memory orders, and runs end cleanly on
// abort (and resume) and fail on rows that cannot be read or written.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "common/resamplers/lattixxlcore.h"
#include "common/resamplers/samplelayout.h"
#include "common/tests/memoryaccessor.h"
#include "foundation/random.h"

using namespace lattixxl;

namespace {

// Checks the core from two sides. The small helpers for weights, tuning, skin, easing and detail
// are compared with formulas and hand-worked values; Reference then combines the same helpers into
// a slow evaluation of single pixels, which whole runs must equal byte for byte. Since Reference
// calls the helpers instead of repeating them, a wrong helper shows in the first tests and not in
// that comparison. Other runs fail or stop at a chosen point, where the atomic pixel counter
// matters: the core advances it with the rows it writes and resumes from it.
constexpr double kPi = 3.14159265358979323846;

double Sinc(double u)
{
    // At 0 the quotient would be 0 / 0; its limit is 1.
    return u == 0 ? 1.0 : std::sin(kPi * u) / (kPi * u);
}

TEST(LattixXlWeights, LanczosTableAndLookup)
{
    const int32_t* table = GetLanczosTable();
    EXPECT_EQ(table[0], 1024);
    for (int i = 1; i < kLanczosTableSize; ++i) {
        const double t = i / 256.0;
        // There are 256 entries to a pixel, and 1024 stands for 1. At i = 128 the product
        // Sinc(1/2) x Sinc(1/6) is 0.6079, times 1024 gives 622.52, and the entry is 623.
        ASSERT_EQ(table[i], static_cast<int32_t>(std::floor(1024 * Sinc(t) * Sinc(t / 3) + 0.5))) << i;
    }
    EXPECT_EQ(table[256], 0);  // the first zero, at one pixel
    EXPECT_EQ(table[512], 0);
    // A distance reads entry floor(256 t + 0.5), and 0 beyond the table.
    EXPECT_EQ(LanczosWeight(0.5f), table[128]);
    EXPECT_EQ(LanczosWeight(0.5f + 0.4f / 256), table[128]);
    // 256 times this distance is 128.6, which rounds to 129, while the 128.4 above still reads
    // entry 128.
    EXPECT_EQ(LanczosWeight(0.5f + 0.6f / 256), table[129]);
    EXPECT_EQ(LanczosWeight(767.0f / 256), table[767]);
    // Distance 3 gives index 768 and must weigh nothing: at a whole-number position the far
    // Lanczos tap lies exactly there.
    EXPECT_EQ(LanczosWeight(3.0f), 0);
    EXPECT_EQ(LanczosWeight(40.0f), 0);
}

// A cubic that goes from the B-spline at c = 0 to Catmull-Rom at c = 0.5, where the inner piece is
// 1.5 t^3 - 2.5 t^2 + 1. The test passes a third of the sharpness as c. The values are those
// before rounding and balancing.
float MitchellFormula(float t, float c)
{
    if (t < 1)
        return (2 * c + 0.5f) * t * t * t - (1 + 3 * c) * t * t + (2.0f / 3) * (c + 1);
    if (t < 2)
        return ((-4 * c - 1) / 6) * t * t * t + (1 + 3 * c) * t * t + (-4 * c - 2) * t + (4.0f / 3) * (c + 1);
    return 0;
}

TEST(LattixXlWeights, CubicWeightsSumToExactlyOneWithTheResidualOnTheLargestTap)
{
    // Sharpness 1.5 at a third of a pixel rounds to 1023 per axis, which
    // turned a flat 128 into 127.
    int32_t w[4];
    // The four taps round to -76, 796, 341 and -38, together 1023; the missing 1 goes to the
    // largest.
    MitchellWeights(1.0f / 3, 1.5f, w);
    EXPECT_EQ(w[0] + w[1] + w[2] + w[3], 1024);
    EXPECT_EQ(w[1], 797);  // 796 as rounded, plus the residual

    int balanced = 0;
    for (float s : {0.0f, 0.25f, 0.75f, 1.0f, 1.5f}) {
        for (int step = 0; step < 64; ++step) {
            // The small offset moves two of three steps off the 1/64 grid. The largest g is 63/64,
            // so it stays a fraction below 1.
            const float g = step / 64.0f + 0.0037f * (step % 3);
            SCOPED_TRACE(::testing::Message() << "sharpness " << s << " g " << g);
            MitchellWeights(g, s, w);
            ASSERT_EQ(w[0] + w[1] + w[2] + w[3], 1024);
            // The taps lie at -1, 0, 1 and 2 and the position at g, which gives these distances.
            const float d[4] = {1 + g, g, 1 - g, 2 - g};
            int rounded[4], largest = 0;
            for (int k = 0; k < 4; ++k) {
                rounded[k] = static_cast<int>(std::floor(MitchellFormula(d[k], s / 3) * 1024 + 0.5f));
                if (rounded[k] > rounded[largest])
                    largest = k;
            }
            for (int k = 0; k < 4; ++k) {
                // Only the largest tap may differ from its rounded value, since one unit changes
                // it the least in proportion.
                if (k != largest) {
                    ASSERT_EQ(w[k], rounded[k]) << k;
                }
            }
            balanced += w[largest] != rounded[largest];

            int32_t b[4];
            BSplineWeights(g, b);
            ASSERT_EQ(b[0] + b[1] + b[2] + b[3], 1024);
        }
    }
    // At least one case must have needed the residual, or the rule was not exercised at all.
    EXPECT_GT(balanced, 0);

    // Sharpness 0 is the cubic B-spline; 1.5 is Catmull-Rom.
    int32_t b[4];
    MitchellWeights(0.25f, 0.0f, w);
    BSplineWeights(0.25f, b);
    EXPECT_EQ(std::vector<int32_t>(w, w + 4), std::vector<int32_t>(b, b + 4));
    MitchellWeights(0.5f, 1.5f, w);
    // Halfway between two pixels 2 x 576 - 2 x 64 is 1024 already, so nothing is added.
    EXPECT_EQ(std::vector<int32_t>(w, w + 4), (std::vector<int32_t>{-64, 576, 576, -64}));
    MitchellWeights(0.0f, 1.5f, w);
    EXPECT_EQ(std::vector<int32_t>(w, w + 4), (std::vector<int32_t>{0, 1024, 0, 0}));
}

TEST(LattixXlWeights, BellIsTheQuadraticBSpline)
{
    EXPECT_FLOAT_EQ(Bell(0), 0.75f);
    EXPECT_FLOAT_EQ(Bell(0.25f), 0.6875f);
    EXPECT_FLOAT_EQ(Bell(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(Bell(1.0f), 0.125f);
    EXPECT_FLOAT_EQ(Bell(1.5f), 0);
    EXPECT_FLOAT_EQ(Bell(2.0f), 0);
    // A position 0.3 from its nearest pixel has its three taps at 0.3, 0.7 and 1.3, and 0.66 +
    // 0.32 + 0.02 = 1. The gradients weighted this way therefore keep the scale of the samples.
    EXPECT_NEAR(Bell(0.3f) + Bell(0.7f) + Bell(1.3f), 1.0f, 1e-6);
}

TEST(LattixXlTuning, SharpnessThresholdsAndBoosts)
{
    const DoubleRect source(0, 0, 100, 80);
    // In these cases the thresholds stop changing at sharpness 0.5, while the gain goes on rising
    // by a third of the sharpness, from 0.8 to 1.3.
    struct Case {
        float sharpness;
        float t0, extra, t2, gain;
    } cases[] = {{0.0f, 24, 4, 64, 0.8f}, {0.25f, 36, 2, 60, 0.8f + 0.25f / 3}, {0.5f, 48, 0, 56, 0.8f + 0.5f / 3},
                 {1.5f, 48, 0, 56, 1.3f}, {3.0f, 48, 0, 56, 1.3f},  // clamped to 1.5
                 {-1.0f, 24, 4, 64, 0.8f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sharpness);
        const Tuning t = DeriveTuning(source, IntRect(0, 0, 200, 160), c.sharpness, 0.4f, 0.3f);
        EXPECT_FLOAT_EQ(t.sharpness, std::min(1.5f, std::max(0.0f, c.sharpness)));
        EXPECT_FLOAT_EQ(t.edgeThreshold, c.t0);
        EXPECT_FLOAT_EQ(t.edgeRamp, 0.7f * c.t0);
        EXPECT_FLOAT_EQ(t.extraThreshold, c.extra);
        EXPECT_FLOAT_EQ(t.highThreshold, c.t2);
        EXPECT_FLOAT_EQ(t.directionGain, c.gain);
        EXPECT_FLOAT_EQ(t.boostScale, 1);
        EXPECT_FLOAT_EQ(t.easingLimit, 2.6f * 0.4f);
        EXPECT_EQ(t.detailGain, 192);  // trunc(640 x 0.3)
    }

    // A reduction to half size scales both boosts by 0.15; near 1:1 the
    // scale ramps up to 1 at an enlargement of 1.01.
    const Tuning half = DeriveTuning(source, IntRect(0, 0, 50, 40), 1, 1.0f, 1.0f);
    // Both boosts are 1 here, so the results show the scale directly: 640 x 0.15 = 96.
    EXPECT_FLOAT_EQ(half.boostScale, 0.15f);
    EXPECT_FLOAT_EQ(half.easingLimit, 2.6f * 0.15f);
    EXPECT_EQ(half.detailGain, 96);
    const Tuning same = DeriveTuning(source, IntRect(0, 0, 100, 80), 1, 1.0f, 1.0f);
    // This is 0.857, so at the same size the boosts are already a little reduced.
    EXPECT_NEAR(same.boostScale, (1.0f - 0.94f) / 0.07f, 1e-6);
    // The larger of the two enlargements counts.
    const Tuning wide = DeriveTuning(source, IntRect(0, 0, 150, 40), 1, 1.0f, 1.0f);
    // The enlargement is 1.5 across and 0.5 down; going by the smaller one would give 0.15.
    EXPECT_FLOAT_EQ(wide.boostScale, 1);
    // Boosts are clamped to 0..1: 2 counts as 1 and gives the full 640, and the -1 further down
    // gives 0.
    EXPECT_EQ(DeriveTuning(source, IntRect(0, 0, 200, 160), 1, 0, 2.0f).detailGain, 640);
    // Single precision throughout: the method's 30 % reaches the core as
    // 30 x 0.01f = 0.29999998, whose gain truncates to 191.
    EXPECT_EQ(DeriveTuning(source, IntRect(0, 0, 200, 160), 1, 0, 30 * 0.01f).detailGain, 191);
    EXPECT_EQ(DeriveTuning(source, IntRect(0, 0, 200, 160), 1, 0, -1.0f).detailGain, 0);
}

TEST(LattixXlSkin, SkinTonesTripleTheLowThreshold)
{
    // Shares red 0.42 and blue 0.26 of a sum within 130..750.
    EXPECT_FLOAT_EQ(SkinFactor(126, 96, 78), 3.0f);
    // 210 / 500 = 0.42 and 130 / 500 = 0.26, the same shares as the darker tone above; brightness
    // makes no difference within the range.
    EXPECT_FLOAT_EQ(SkinFactor(210, 160, 130), 3.0f);
    // Near skin: between 1 and 3.
    const float near = SkinFactor(130, 95, 75);
    // The shares are 0.433 and 0.25, slightly off the centre, so the factor has to slope off
    // instead of jumping.
    EXPECT_GT(near, 1.0f);
    EXPECT_LT(near, 3.0f);
    // Far from skin, too dark or too bright: 1.
    EXPECT_FLOAT_EQ(SkinFactor(60, 120, 200), 1.0f);
    EXPECT_FLOAT_EQ(SkinFactor(200, 200, 200), 1.0f);
    // The shares are again 0.42 and 0.26, so only the sum of 100, below 130, rules this colour
    // out.
    EXPECT_FLOAT_EQ(SkinFactor(42, 32, 26), 1.0f);
    EXPECT_FLOAT_EQ(SkinFactor(252, 252, 250), 1.0f);
    // Red and blue matter, not the order of the arguments' names.
    EXPECT_FLOAT_EQ(SkinFactor(78, 96, 126), 1.0f);
}

TEST(LattixXlSteps, EaseCurveOvershootAndDetailBoost)
{
    for (double x : {0.0, 0.1, 0.37, 0.5, 0.8, 1.0}) {
        SCOPED_TRACE(x);
        EXPECT_FLOAT_EQ(EaseCurve(x, 0), static_cast<float>(x));
        EXPECT_NEAR(EaseCurve(x, 1), 0.5 - 0.5 * std::cos(kPi * x), 1e-6);
        const double once = 0.5 - 0.5 * std::cos(kPi * x);
        EXPECT_NEAR(EaseCurve(x, 2), 0.5 - 0.5 * std::cos(kPi * once), 1e-6);
        // A fraction blends two passes. At 0.1 one pass gives 0.0245, so half a pass gives 0.1 +
        // 0.5 x (0.0245 - 0.1) = 0.0622.
        EXPECT_NEAR(EaseCurve(x, 0.5), x + 0.5 * (once - x), 1e-6);
    }
    // The curve leaves 0.5 where it is, however often it is applied.
    EXPECT_FLOAT_EQ(EaseCurve(0.5, 2.6), 0.5f);

    // An overshoot of 100 keeps (100 x 25) >> 8 = 9 of itself.
    EXPECT_EQ(SoftenOvershoot(300, 50, 200), 209);
    EXPECT_EQ(SoftenOvershoot(-50, 50, 200), 41);
    EXPECT_EQ(SoftenOvershoot(120, 50, 200), 120);

    // The detail step: neutral where the estimate equals the B-spline.
    for (int v : {0, 1, 128, 200, 255})
        EXPECT_EQ(DetailBoost(static_cast<float>(v), v << 20, 640, 0, 255), v) << v;
    // Above the B-spline the curve brightens, below it darkens, within the
    // range give or take the kept overshoot.
    EXPECT_GT(DetailBoost(128, 100 << 20, 640, 0, 255), 128);
    // The B-spline value comes multiplied by 2^20, the scale that two weights of 1024 each
    // produce.
    EXPECT_LT(DetailBoost(128, 160 << 20, 640, 0, 255), 128);
    // The boosted value is first limited to 255, and then its overshoot of 55 is softened: 55 x 25
    // >> 8 = 5, which gives 205.
    EXPECT_EQ(DetailBoost(240, 0, 640, 0, 200), 200 + ((255 - 200) * 25 >> 8));
    EXPECT_EQ(DetailBoost(1000, 255 << 20, 0, 0, 255), 255);
    EXPECT_EQ(DetailBoost(-20, 0, 0, 0, 255), 0);
}

// The plain evaluation of the rules for one destination pixel, sample s.
class Reference {
public:
    // Keeps a reference to the source, which must outlive this object. The skin argument can only
    // switch the test off: even when it is true, the layout needs three colours and one of the
    // three colour models below.
    Reference(MemoryAccessor& source, const DoubleRect& src, const IntRect& dst, float sharpness, float edgeBoost,
              float detailBoost, bool skin)
        : m_source(source), m_src(src), m_dst(dst), m_tuning(DeriveTuning(src, dst, sharpness, edgeBoost, detailBoost)),
          m_layout(GetSampleLayout(source.GetPixelFormat()))
    {
        const int model = source.GetPixelFormat().GetColorModel();
        m_skin = skin && m_layout.colors == 3 && (model == 4 || model == 5 || model == 6);
        // Source pixels per destination pixel, 0.5 for a doubling. The division is done in double
        // and then narrowed, because the positions are computed in single precision.
        m_sx = static_cast<float>(src.width / dst.width);
        m_sy = static_cast<float>(src.height / dst.height);
    }

    // The samples of destination pixel (i, j) (i from 0, j absolute).
    std::vector<int> Pixel(int i, int j) const
    {
        // Maps pixel centre to pixel centre: a doubling starts at -0.25 and 0.25, and a reduction
        // to a third has step 3 and starts at exactly 1. Keep the order of these float operations,
        // since a difference in the last bit can change a rounded weight.
        const float x = static_cast<float>(i) * m_sx + (m_sx - 1.0f) * 0.5f + static_cast<float>(m_src.x);
        const float y = static_cast<float>(j - m_dst.y) * m_sy + (m_sy - 1.0f) * 0.5f + static_cast<float>(m_src.y);
        const int spp = m_layout.samples;
        std::vector<int> out(spp), mitchell(spp);
        // 1. Mitchell.
        const int bx = static_cast<int>(std::floor(x)), by = static_cast<int>(std::floor(y));
        int32_t wx[4], wy[4];
        // Positions left of the image are negative, so floor is needed: -0.25 has base pixel -1
        // and fraction 0.75, where a cast to int would give 0 and -0.25.
        MitchellWeights(x - std::floor(x), m_tuning.sharpness, wx);
        MitchellWeights(y - std::floor(y), m_tuning.sharpness, wy);
        for (int s = 0; s < spp; ++s) {
            int sum = 0;
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    sum += wy[r] * wx[c] * At(bx - 1 + c, by - 1 + r, s);
            // The weights of both axes multiply to a total of 2^20, and the division truncates
            // instead of rounding. The sum fits an int: the absolute weights reach at most 1280
            // per axis, and 1280 x 1280 x 255 = 417792000.
            const int p = sum / (1 << 20);
            // Stored twice: out keeps it for samples that get no further work, such as alpha, and
            // mitchell is what the skin test and the colour steps start from.
            mitchell[s] = out[s] = std::min(255, std::max(p < 1 ? 0 : p, 0));
        }
        // 3. Skin.
        float k = 1;
        if (m_skin) {
            const int first = m_layout.firstColor;
            // Skin is judged by this pixel's Mitchell estimates, not by source pixels, and the
            // layout tells at which end red lies.
            const int red = m_layout.redFirst ? mitchell[first] : mitchell[first + 2];
            const int blue = m_layout.redFirst ? mitchell[first + 2] : mitchell[first];
            k = SkinFactor(red, mitchell[first + 1], blue);
        }
        // The low threshold is 8 for plain colours and 24 for full skin, plus up to 4 at low
        // sharpness. All colours of a pixel share it.
        const float t1 = 8 * k + m_tuning.extraThreshold;
        for (int s = m_layout.firstColor; s < m_layout.firstColor + m_layout.colors; ++s)
            out[s] = Colour(x, y, s, mitchell[s], t1);
        return out;
    }

private:
    // Pixels beyond the edges repeat the border, so the steps below can read around a position
    // without checks of their own. s selects a byte, which suits 8-bit layouts only.
    int At(int x, int y, int s) const
    {
        x = std::min(std::max(x, 0), m_source.GetWidth() - 1);
        y = std::min(std::max(y, 0), m_source.GetHeight() - 1);
        return m_source.Pixel(x, y)[s];
    }

    // Refines one colour in stages. Too little local contrast returns p unchanged, and a weak
    // gradient keeps p but still gets the detail boost. Otherwise Lanczos, mixed with an estimate
    // along the edge where the gradients agree, is held to the local range and then boosted.
    int Colour(float x, float y, int s, int p, float t1) const
    {
        const Tuning& t = m_tuning;
        // The nearest pixel, so x - nf lies between -0.5 and 0.5. The four-tap Mitchell and
        // B-spline steps start from the floor instead.
        const float nf = std::floor(x + 0.5f), mf = std::floor(y + 0.5f);
        const int n = static_cast<int>(nf), m = static_cast<int>(mf);
        // a. Blended extremes of four blocks.
        auto block = [&](int cx, int cy, bool wantMax) {
            int v = At(cx - 1, cy - 1, s);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    v = wantMax ? std::max(v, At(cx + dx, cy + dy, s)) : std::min(v, At(cx + dx, cy + dy, s));
            return v;
        };
        // The second block lies on the side the position leans to. For x = 5.25 the blocks around
        // 5 and 6 count 768 and 256 parts of 1024, so the range changes smoothly between pixels.
        // Exactly on a pixel the side does not matter, as its weight is 0.
        const int mx = x > nf ? n + 1 : n - 1, my = y > mf ? m + 1 : m - 1;
        const int64_t ax = static_cast<int64_t>(std::floor(std::fabs(x - nf) * 1024 + 0.5f));
        const int64_t ay = static_cast<int64_t>(std::floor(std::fabs(y - mf) * 1024 + 0.5f));
        auto blend = [&](bool wantMax) {
            const int64_t sum = (1024 - ax) * (1024 - ay) * block(n, m, wantMax) + ax * (1024 - ay) * block(mx, m, wantMax) +
                                (1024 - ax) * ay * block(n, my, wantMax) + ax * ay * block(mx, my, wantMax);
            return static_cast<int>((sum + (1 << 19)) >> 20);
        };
        const int lo = blend(false), hi = blend(true);
        // Flat areas end here and skip the detail boost as well. Past this line hi is greater than
        // lo, which the easing step needs because it divides by their difference.
        if (static_cast<float>(hi - lo) <= t1)
            return p;
        // c. Gradients.
        int32_t bellX[3], bellY[3];
        for (int d = -1; d <= 1; ++d) {
            bellX[d + 1] = static_cast<int32_t>(std::floor(Bell(std::fabs(x - (nf + d))) * 1024 + 0.5f));
            bellY[d + 1] = static_cast<int32_t>(std::floor(Bell(std::fabs(y - (mf + d))) * 1024 + 0.5f));
        }
        // The first two add absolute differences, the last two signed ones, with the same weights.
        // On a straight edge they agree; in texture the signed ones cancel, so +100 and -100 in
        // equal parts average to 100 and 0. Their ratio later decides how much the edge direction
        // counts.
        int64_t gxs = 0, gys = 0, hxs = 0, hys = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int64_t w = static_cast<int64_t>(bellY[dy + 1]) * bellX[dx + 1];
                // The differences span two pixels and are not halved, so a ramp of 10 per pixel
                // gives 20. With dx they reach two pixels to either side of n.
                const int across = At(n + dx + 1, m + dy, s) - At(n + dx - 1, m + dy, s);
                const int down = At(n + dx, m + dy + 1, s) - At(n + dx, m + dy - 1, s);
                gxs += w * std::abs(across);
                gys += w * std::abs(down);
                hxs += w * across;
                hys += w * down;
            }
        auto scaled = [](int64_t v) { return static_cast<float>(static_cast<double>(v) / 1048576.0); };
        const float gx = scaled(gxs), gy = scaled(gys);
        const float g = std::sqrt(gx * gx + gy * gy);
        float e;
        // Here p stays the estimate, but unlike after the contrast check it still goes through the
        // detail boost.
        if (g <= t1) {
            e = static_cast<float>(p);
        } else {
            // e. Lanczos over the five nearest taps and the far one.
            auto far = [](float f, float c) {
                // The kernel reaches three pixels, so one pixel at offset 3 joins the five
                // nearest, on the side the position leans to: 8 for x = 5.25, 2 for x = 4.75.
                // Exactly on a pixel the choice is +3; its weight is then 0, but it is read all
                // the same.
                return std::fabs(f - (c + 1)) > std::fabs(f - (c - 1)) ? -3 : 3;
            };
            std::vector<int> cols = {n - 2, n - 1, n, n + 1, n + 2, n + far(x, nf)};
            std::vector<int> rows = {m - 2, m - 1, m, m + 1, m + 2, m + far(y, mf)};
            int64_t lsum = 0;
            for (int r : rows)
                for (int c : cols)
                    lsum += static_cast<int64_t>(LanczosWeight(std::fabs(y - static_cast<float>(r)))) *
                            LanczosWeight(std::fabs(x - static_cast<float>(c))) * At(c, r, s);
            float G = scaled(lsum);
            // f. Edge direction.
            float H = 0, h = 0, F = 0;
            if (g > t.edgeThreshold) {
                const float hx = scaled(hxs), hy = scaled(hys);
                // A signed sum cannot exceed the absolute one, so F is at most g, and a texture
                // with a large g can still fail the next test.
                F = std::sqrt(hx * hx + hy * hy);
                if (std::fabs(hx) + std::fabs(hy) > t.edgeThreshold && F > t.edgeThreshold) {
                    float I = std::fabs(hx) / F, J = std::fabs(hy) / F;
                    if ((hx >= 0 && hy > 0) || (hx < 0 && hy <= 0))
                        I = -I;
                    // With one component almost 0 the direction snaps to the axis, so rounding
                    // noise cannot tilt it.
                    if (std::fabs(hy) < 1e-6f) {
                        I = hx > 0 ? 1.0f : -1.0f;
                        J = 0;
                    } else if (std::fabs(hx) < 1e-6f) {
                        I = 0;
                        J = 1;
                    }
                    auto sample = [&](int jj, int kk) {
                        // Coordinates in a 5 x 5 patch whose centre, 2, is pixel n, m. jj steps
                        // along the edge and kk across it, one pixel at a time.
                        const float px = 2.0f + (x - nf) + static_cast<float>(jj - 2) * J - static_cast<float>(kk - 1) * I;
                        const float py = 2.0f + (y - mf) + static_cast<float>(jj - 2) * I + static_cast<float>(kk - 1) * J;
                        const int cx = static_cast<int>(std::floor(px + 0.5f)), cy = static_cast<int>(std::floor(py + 0.5f));
                        float v = 0;
                        for (int oy = -1; oy <= 1; ++oy) {
                            float line = 0;
                            for (int ox = -1; ox <= 1; ++ox) {
                                // Taps outside the patch repeat its border, while their weights
                                // keep the distance to the unclamped place. At then clamps to the
                                // image separately.
                                const int gxIndex = std::min(4, std::max(0, cx + ox));
                                const int gyIndex = std::min(4, std::max(0, cy + oy));
                                line += Bell(std::fabs(px - static_cast<float>(cx + ox))) *
                                        static_cast<float>(At(n - 2 + gxIndex, m - 2 + gyIndex, s));
                            }
                            v += Bell(std::fabs(py - static_cast<float>(cy + oy))) * line;
                        }
                        return v;
                    };
                    const float L = sample(2, 1), M = sample(1, 1), N = sample(3, 1);
                    // K tells how far the middle stands out from its neighbours along the edge. On
                    // an even slope it is 0, and L = 200 between two values of 104 gives 192 / 384
                    // = 0.5.
                    const float K = std::min(1.0f, std::fabs(2 * L - M - N) / 384);
                    H = std::min(1.0f, F / 144 + K);
                    // Just above the threshold the edge estimate fades in. With threshold 48, ramp
                    // 33.6, F = 60 and K = 0, H is 0.417 x 12 / 33.6 = 0.149.
                    if (F < t.edgeThreshold + t.edgeRamp)
                        H *= (F - t.edgeThreshold) / t.edgeRamp;
                    const float w1 = K + 1.0f / 3, w2 = (1 - w1) / 2, Q = K + H + t.directionGain;
                    h = (L * w1 + (M + N) * w2) * Q +
                        ((sample(2, 0) + sample(2, 2)) * w1 + (sample(1, 0) + sample(3, 0) + sample(1, 2) + sample(3, 2)) * w2) *
                            (1 - Q) / 2;
                }
            }
            // Between the two thresholds Mitchell fades into Lanczos: with 8 and 56, g = 32 gives
            // half of each. This comes before the edge estimate is mixed in, which would otherwise
            // be faded too.
            if (g < t.highThreshold) {
                const float fade = std::min(1.0f, (g - t1) / (t.highThreshold - t1));
                G = fade * G + (1 - fade) * static_cast<float>(p);
            }
            if (H > 0) {
                // F / g is 1 where the differences agree in sign; at one half H drops to a
                // quarter. g cannot be 0 here, because H is positive only if g passed the edge
                // threshold.
                H = H * ((F / g) * (F / g));
                G = H > 1 ? h : (1 - H) * G + H * h;
            }
            const float low = static_cast<float>(lo), high = static_cast<float>(hi);
            if (G > high || G < low) {
                // The stronger the gradient, the more of an overshoot is cut. At g = 64, high =
                // 200 and G = 220 the result is 200 x 0.8 + 220 x 0.2 = 204; from g = 256 on it is
                // the bound itself.
                const float r = std::min(1.0f, g < 64 ? 0.8f * g / 64 : 0.8f + 0.2f * (g - 64) / 192);
                e = (G > high ? high : low) * r + (1 - r) * G;
            } else {
                // Within the range the value moves towards the nearer extreme, and more so the
                // surer the edge. With H = 0 there is no easing and G passes through.
                e = low + (high - low) * EaseCurve((G - low) / (high - low), std::min(t.easingLimit, std::max(0.0f, t.easingLimit * H)));
            }
        }
        // j. The detail boost.
        const int bx = static_cast<int>(std::floor(x)), by = static_cast<int>(std::floor(y));
        int32_t bsx[4], bsy[4];
        BSplineWeights(x - std::floor(x), bsx);
        BSplineWeights(y - std::floor(y), bsy);
        int32_t S = 0;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                S += bsy[r] * bsx[c] * At(bx - 1 + c, by - 1 + r, s);
        // S stays multiplied by 2^20 and is the neutral point: an estimate above it is raised, one
        // below it lowered, both within lo and hi apart from the softened overshoot.
        return DetailBoost(e, S, t.detailGain, lo, hi);
    }

    MemoryAccessor& m_source;
    DoubleRect m_src;
    IntRect m_dst;
    Tuning m_tuning;
    SampleLayout m_layout;
    bool m_skin = false;
    float m_sx = 1, m_sy = 1;
};

// A picture with flat areas, soft gradients, hard edges, thin lines,
// skin tones and noise.
std::unique_ptr<MemoryAccessor> MakePicture(int width, int height, int format, uint32_t seed)
{
    auto image = std::make_unique<MemoryAccessor>(width, height, PixelFormat(format));
    RandomState random;
    // Random values are drawn in pixel and sample order, so the same size, format and seed give
    // the same picture.
    SeedRandom(random, seed);
    const SampleLayout layout = GetSampleLayout(PixelFormat(format));
    static const int kSkin[3] = {210, 160, 130};  // red, green, blue
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* pixel = image->Pixel(x, y);
            // Twelve tiles, four across and three down, take the five kinds in turn. Tile 5, the
            // second of the middle row, is skin in layouts with three colours and flat in the
            // others. A picture one column wide has only tiles 0, 4 and 8.
            const int region = (x * 4 / width) + 4 * (y * 3 / height);
            for (int s = 0; s < layout.samples; ++s) {
                int v;
                const int colour = s - layout.firstColor;
                if (colour >= 0 && colour < 3 && layout.colors == 3 && region == 5) {
                    // Skin with a faint texture.
                    const int channel = layout.redFirst ? colour : 2 - colour;
                    v = kSkin[channel] + static_cast<int>(RandomBelow(random, 9)) - 4;
                } else {
                    switch (region % 5) {
                    case 0: v = 90 + 20 * s; break;                                         // flat
                    // The max keeps a picture of one column from dividing by zero.
                    case 1: v = (x * 255) / std::max(1, width - 1); break;                 // gradient
                    case 2: v = ((x / 3 + y / 2) % 2) ? 230 : 20; break;                   // edges
                    case 3: v = (x == y || x + 1 == y) ? 250 : 40 + 3 * s; break;          // thin lines
                    default: v = static_cast<int>(RandomBelow(random, 256)); break;        // noise
                    }
                }
                pixel[s] = static_cast<uint8_t>(v);
            }
        }
    return image;
}

// The inputs of one run. Picture size and source rectangle are separate, so the rectangle can be a
// part of the picture or reach beyond it.
struct RunCase {
    const char* name;
    int format;
    int sourceWidth, sourceHeight;
    DoubleRect sourceRect;
    IntRect destinationRect;
    float sharpness, edgeBoost, detailBoost;
};

LattixXlResult RunCore(MemoryAccessor& source, MemoryAccessor& destination, const RunCase& c,
                   std::atomic<uint64_t>* done = nullptr, bool (*abortTest)(void*) = nullptr, void* argument = nullptr,
                   bool ownScratch = false)
{
    // Filled with -7 so that a core counting on cleared scratch memory would give wrong rows. It
    // holds kLattixXlScratchArrays values for each destination column.
    std::vector<int32_t> scratch(static_cast<size_t>(kLattixXlScratchArrays) * c.destinationRect.width, -7);
    return LattixXlCore(source, destination, c.sourceRect, c.destinationRect, true, ownScratch ? nullptr : scratch.data(),
                        c.sharpness, c.edgeBoost, c.detailBoost, done, abortTest, argument);
}

void ExpectMatchesReference(MemoryAccessor& source, MemoryAccessor& destination, const RunCase& c)
{
    const Reference reference(source, c.sourceRect, c.destinationRect, c.sharpness, c.edgeBoost, c.detailBoost, true);
    const int spp = GetSampleLayout(source.GetPixelFormat()).samples;
    int mismatches = 0;
    for (int j = c.destinationRect.y; j < c.destinationRect.y + c.destinationRect.height; ++j)
        for (int i = 0; i < c.destinationRect.width; ++i) {
            // Reference takes i from the rectangle's left edge but j as a destination row, so only
            // x needs the offset when the result is read.
            const std::vector<int> want = reference.Pixel(i, j);
            const uint8_t* got = destination.Pixel(c.destinationRect.x + i, j);
            for (int s = 0; s < spp; ++s)
                if (got[s] != want[s] && ++mismatches <= 5)
                    ADD_FAILURE() << c.name << ": pixel " << i << "," << j << " sample " << s << " is " << int(got[s])
                                  << ", the rules give " << want[s];
        }
    EXPECT_EQ(mismatches, 0) << c.name;
}

// In this code kPixelFormatRgb24 has blue first in memory and kPixelFormatBgr24 red first, which
// is why the case names read the other way round. The same size and the reduction to a third give
// whole-number positions, and with one column all horizontal taps read the same pixel.
const RunCase kRunCases[] = {
    {"x2 BGR bytes", kPixelFormatRgb24, 24, 18, {0, 0, 24, 18}, {0, 0, 48, 36}, 1.5f, 0.4f, 0.3f},
    {"x3.7 RGB bytes", kPixelFormatBgr24, 16, 12, {0, 0, 16, 12}, {0, 0, 59, 44}, 1.42f, 0.35f, 0.45f},
    {"x0.4", kPixelFormatRgb24, 40, 30, {0, 0, 40, 30}, {0, 0, 16, 12}, 1.5f, 1.0f, 0.6f},
    {"1:1, integer positions", kPixelFormatRgb24, 20, 16, {0, 0, 20, 16}, {0, 0, 20, 16}, 0.75f, 0.8f, 0.1f},
    {"a third, integer positions", kPixelFormatRgb24, 36, 24, {0, 0, 36, 24}, {0, 0, 12, 8}, 1.0f, 0.5f, 0.5f},
    {"soft sharpness", kPixelFormatArgb32, 20, 14, {0, 0, 20, 14}, {0, 0, 44, 31}, 0.0f, 0.6f, 0.6f},
    {"low sharpness", kPixelFormatRgb24, 20, 14, {0, 0, 20, 14}, {0, 0, 37, 29}, 0.3f, 1.0f, 0.0f},
    {"offset rectangles", kPixelFormatRgb24, 30, 26, {5.25, 3.5, 12.5, 9.75}, {3, 2, 31, 23}, 1.2f, 0.4f, 0.3f},
    {"beyond the edges", kPixelFormatRgb32, 12, 10, {-2.5, -1.5, 16, 13}, {0, 0, 33, 27}, 1.5f, 1.0f, 1.0f},
    {"gray", kPixelFormatGray8, 20, 16, {0, 0, 20, 16}, {0, 0, 43, 35}, 1.5f, 0.8f, 0.5f},
    {"gray and alpha", kPixelFormatGrayAlpha8, 20, 16, {0, 0, 20, 16}, {0, 0, 31, 25}, 1.1f, 0.8f, 0.5f},
    {"ARGB", kPixelFormatArgb32, 20, 16, {0, 0, 20, 16}, {0, 0, 41, 33}, 1.5f, 0.4f, 0.3f},
    {"CMYK", kPixelFormatCmyk32, 18, 15, {0, 0, 18, 15}, {0, 0, 39, 30}, 1.3f, 0.4f, 0.3f},
    {"one column", kPixelFormatRgb24, 1, 9, {0, 0, 1, 9}, {0, 0, 3, 20}, 1.5f, 0.4f, 0.3f},
};

TEST(LattixXlCore, EverySampleFollowsTheRules)
{
    for (const RunCase& c : kRunCases) {
        SCOPED_TRACE(c.name);
        auto source = MakePicture(c.sourceWidth, c.sourceHeight, c.format, 11);
        MemoryAccessor destination(c.destinationRect.x + c.destinationRect.width + 2,
                                   c.destinationRect.y + c.destinationRect.height + 1, PixelFormat(c.format));
        std::atomic<uint64_t> done{0};
        ASSERT_EQ(RunCore(*source, destination, c, &done), LattixXlResult::kDone);
        // The counter advances by pixels, not rows, while each row takes a single write.
        EXPECT_EQ(done.load(), static_cast<uint64_t>(c.destinationRect.width) * c.destinationRect.height);
        EXPECT_EQ(destination.writeCalls, c.destinationRect.height);
        ExpectMatchesReference(*source, destination, c);
    }
}

TEST(LattixXlCore, AFlatImageKeepsItsValue)
{
    // Every sharpness (fractions where the rounded Mitchell weights sum to
    // 1023 or 1025 included) and every scale keeps a flat area flat.
    for (float sharpness : {0.0f, 0.5f, 1.0f, 1.5f})
        for (int width : {9, 10, 17, 30, 31}) {
            SCOPED_TRACE(::testing::Message() << sharpness << " " << width);
            MemoryAccessor source(10, 9, PixelFormat(kPixelFormatRgb24));
            // The bytes are 128, 98 and 68. Without contrast the Mitchell estimate is the result,
            // so weights that sum to 1023 on one axis would turn 128 into 127.875, truncated to
            // 127.
            source.Fill([](int, int, int i) { return 128 - 30 * i; });
            const RunCase c{"flat", kPixelFormatRgb24, 10, 9, {0, 0, 10, 9}, {0, 0, width, width - 1}, sharpness, 1.0f, 1.0f};
            MemoryAccessor destination(width, width - 1, PixelFormat(kPixelFormatRgb24));
            ASSERT_EQ(RunCore(source, destination, c), LattixXlResult::kDone);
            for (int y = 0; y < width - 1; ++y)
                for (int x = 0; x < width; ++x)
                    for (int i = 0; i < 3; ++i)
                        ASSERT_EQ(destination.Pixel(x, y)[i], 128 - 30 * i) << x << "," << y;
        }
}

TEST(LattixXlCore, SkinIsSeenTheSameInBothMemoryOrders)
{
    // The same picture stored red first and blue first gives the same
    // output, in its own order. A contrast of 20 around a skin tone is below
    // the skin's low threshold (24) but above the plain one (8).
    auto pictureOf = [](int format) {
        auto image = std::make_unique<MemoryAccessor>(16, 12, PixelFormat(format));
        const bool redFirst = format == kPixelFormatBgr24;
        image->Fill([redFirst](int x, int y, int i) {
            const int rgb[3] = {210, 160, 130};
            const int channel = redFirst ? i : 2 - i;
            // The samples differ by 20 between checks, and channel counts red, green, blue in
            // whichever order they are stored.
            return rgb[channel] + (((x / 2 + y / 3) % 2) ? 10 : -10);
        });
        return image;
    };
    const RunCase c{"skin", kPixelFormatRgb24, 16, 12, {0, 0, 16, 12}, {0, 0, 37, 28}, 1.5f, 1.0f, 1.0f};
    auto bgr = pictureOf(kPixelFormatBgr24);
    auto rgb = pictureOf(kPixelFormatRgb24);
    MemoryAccessor outBgr(37, 28, PixelFormat(kPixelFormatBgr24)), outRgb(37, 28, PixelFormat(kPixelFormatRgb24));
    ASSERT_EQ(RunCore(*bgr, outBgr, c), LattixXlResult::kDone);
    ASSERT_EQ(RunCore(*rgb, outRgb, c), LattixXlResult::kDone);
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 37; ++x)
            for (int i = 0; i < 3; ++i)
                ASSERT_EQ(outBgr.Pixel(x, y)[i], outRgb.Pixel(x, y)[2 - i]) << x << "," << y << " " << i;

    // The skin test keeps the Mitchell estimate where a grey of the same
    // contrast is refined.
    RunCase plain = c;
    auto grey = std::make_unique<MemoryAccessor>(16, 12, PixelFormat(kPixelFormatRgb24));
    grey->Fill([](int x, int y, int) { return 160 + (((x / 2 + y / 3) % 2) ? 10 : -10); });
    MemoryAccessor outGrey(37, 28, PixelFormat(kPixelFormatRgb24));
    ASSERT_EQ(RunCore(*grey, outGrey, plain), LattixXlResult::kDone);
    // Evaluates the same picture with and without the skin test. If the two never differed, the
    // comparison of both memory orders would say nothing about skin.
    const Reference skinReference(*rgb, c.sourceRect, c.destinationRect, c.sharpness, c.edgeBoost, c.detailBoost, true);
    const Reference noSkin(*rgb, c.sourceRect, c.destinationRect, c.sharpness, c.edgeBoost, c.detailBoost, false);
    int differ = 0;
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 37; ++x)
            differ += skinReference.Pixel(x, y) != noSkin.Pixel(x, y);
    EXPECT_GT(differ, 0);
}

TEST(LattixXlCore, AnIntegerLastPositionStaysInsideTheWindow)
{
    // At 1:1 the last column sits at an integer position, and its far
    // Lanczos tap lies three columns right of it. A window that ends two
    // columns after the last position reads one pixel past its storage: with
    // a gray row of 1011 pixels such a window (1016 pixels, 7 rows plus row
    // pointers: 7 x 1024 bytes) ends exactly at the end of its block, which
    // the sanitizer tree reports.
    constexpr int kWidth = 1011, kHeight = 12;
    auto source = MakePicture(kWidth, kHeight, kPixelFormatGray8, 3);
    // A checkerboard of single pixels, replacing the picture made above. Inside it the two-pixel
    // differences vanish, but in the last column clamping leaves 230 - 20 = 210, weighted 0.75 =
    // 157.5. That is above the low threshold of 8, so the Lanczos step with its far tap does run
    // there.
    source->Fill([](int x, int y, int) { return (x * 7 + y * 13) % 2 ? 230 : 20; });
    const RunCase c{"integer last position", kPixelFormatGray8, kWidth, kHeight, {0, 0, kWidth, kHeight}, {0, 0, kWidth, kHeight},
                    1.5f, 0.5f, 0.5f};
    MemoryAccessor destination(kWidth, kHeight, PixelFormat(kPixelFormatGray8));
    ASSERT_EQ(RunCore(*source, destination, c), LattixXlResult::kDone);
    ExpectMatchesReference(*source, destination, c);
}

TEST(LattixXlCore, AnyNumberOfThreadsGivesTheSameRows)
{
    // Rows wide enough to be shared out among several workers.
    const RunCase c{"threads", kPixelFormatArgb32, 150, 40, {0, 0, 150, 40}, {0, 0, 555, 37}, 1.5f, 0.6f, 0.4f};
    auto source = MakePicture(c.sourceWidth, c.sourceHeight, c.format, 21);
    MemoryAccessor single(555, 37, PixelFormat(c.format));
    // The run with one worker is the standard for the others.
    ASSERT_EQ(LattixXlCore(*source, single, c.sourceRect, c.destinationRect, true, nullptr, c.sharpness, c.edgeBoost,
                           c.detailBoost, nullptr, nullptr, nullptr, 1),
              LattixXlResult::kDone);
    for (int threads : {2, 3, 8}) {
        SCOPED_TRACE(threads);
        MemoryAccessor shared(555, 37, PixelFormat(c.format));
        std::atomic<uint64_t> done{0};
        ASSERT_EQ(LattixXlCore(*source, shared, c.sourceRect, c.destinationRect, true, nullptr, c.sharpness,
                               c.edgeBoost, c.detailBoost, &done, nullptr, nullptr, threads),
                  LattixXlResult::kDone);
        EXPECT_EQ(done.load(), 555u * 37u);
        // Equal lists mean the same rows in the same order, so workers must not write out of turn.
        EXPECT_EQ(shared.writtenRows, single.writtenRows);
        for (int y = 0; y < 37; ++y)
            ASSERT_EQ(std::memcmp(shared.Pixel(0, y), single.Pixel(0, y), 555 * 4), 0) << "row " << y;
    }
}

struct AbortAfter {
    int rows;
    int asked = 0;
};

// With rows = 11 the first eleven calls return false and the twelfth true. The core asks once
// before each row, so eleven rows are finished by then.
bool AbortWhenDone(void* argument)
{
    auto* a = static_cast<AbortAfter*>(argument);
    return a->asked++ >= a->rows;
}

TEST(LattixXlCore, AnAbortedRunKeepsItsRowsAndResumesWhereItStopped)
{
    const RunCase c{"resume", kPixelFormatRgb24, 20, 15, {0, 0, 20, 15}, {2, 3, 37, 29}, 1.5f, 0.5f, 0.5f};
    auto source = MakePicture(20, 15, kPixelFormatRgb24, 5);
    MemoryAccessor whole(40, 33, PixelFormat(kPixelFormatRgb24));
    ASSERT_EQ(RunCore(*source, whole, c), LattixXlResult::kDone);

    MemoryAccessor parts(40, 33, PixelFormat(kPixelFormatRgb24));
    std::atomic<uint64_t> done{0};
    AbortAfter stop{11};
    ASSERT_EQ(RunCore(*source, parts, c, &done, &AbortWhenDone, &stop), LattixXlResult::kAborted);
    EXPECT_EQ(done.load(), 11u * 37u);
    EXPECT_EQ(parts.writeCalls, 11);
    ASSERT_EQ(parts.writtenRows.back(), 3 + 10);
    // The next call starts at the first missing row.
    ASSERT_EQ(RunCore(*source, parts, c, &done, nullptr, nullptr, true), LattixXlResult::kDone);
    // The counter goes in as 11 x 37 = 407, from which the core skips 11 rows and starts at row 3
    // + 11 = 14; a counter at 0 would start from the top again. This second call passes no scratch
    // memory, so a resumed run cannot depend on what the first one left there.
    EXPECT_EQ(done.load(), 29u * 37u);
    EXPECT_EQ(parts.writtenRows.front(), 3);
    EXPECT_EQ(parts.writtenRows[11], 14);
    EXPECT_EQ(parts.writeCalls, 29);
    // Goes over the whole image, so the margins around the rectangle must match too.
    for (int y = 0; y < 33; ++y)
        for (int x = 0; x < 40; ++x)
            for (int i = 0; i < 3; ++i)
                ASSERT_EQ(parts.Pixel(x, y)[i], whole.Pixel(x, y)[i]) << x << "," << y;
}

// Accessors that fail in one place.
class FailingSource : public MemoryAccessor {
public:
    using MemoryAccessor::MemoryAccessor;
    bool ReadRow(int x, int y, int count, void* out, const void* key) override
    {
        if (y == failRow)
            return false;
        return MemoryAccessor::ReadRow(x, y, count, out, key);
    }
    // -1 matches no row of the picture, so reads pass through until a test sets it.
    int failRow = -1;
};

class NoRowBuffer : public MemoryAccessor {
public:
    using MemoryAccessor::MemoryAccessor;
    // Without a row buffer the core has nowhere to put a finished row, and the run must fail
    // before any write.
    void* GetRowBuffer(int, int, int) override { return nullptr; }
};

TEST(LattixXlCore, RowsThatCannotBeReadOrWrittenFailTheRun)
{
    const RunCase c{"fail", kPixelFormatRgb24, 10, 10, {0, 0, 10, 10}, {0, 0, 20, 20}, 1.5f, 0.5f, 0.5f};
    {
        FailingSource source(10, 10, PixelFormat(kPixelFormatRgb24));
        source.failRow = 6;
        MemoryAccessor destination(20, 20, PixelFormat(kPixelFormatRgb24));
        std::atomic<uint64_t> done{0};
        EXPECT_EQ(RunCore(source, destination, c, &done), LattixXlResult::kFailed);
        EXPECT_LT(destination.writeCalls, 20);
        // How many rows are finished before source row 6 is needed is left open, but the counter
        // must match the rows written, because a resumed run starts from it.
        EXPECT_EQ(done.load(), static_cast<uint64_t>(destination.writeCalls) * 20);
    }
    {
        MemoryAccessor source(10, 10, PixelFormat(kPixelFormatRgb24));
        NoRowBuffer destination(20, 20, PixelFormat(kPixelFormatRgb24));
        EXPECT_EQ(RunCore(source, destination, c), LattixXlResult::kFailed);
        EXPECT_EQ(destination.writeCalls, 0);
    }
    {
        MemoryAccessor source(10, 10, PixelFormat(kPixelFormatRgb24));
        MemoryAccessor destination(20, 20, PixelFormat(kPixelFormatRgb24));
        destination.failWrites = true;
        EXPECT_EQ(RunCore(source, destination, c), LattixXlResult::kFailed);
        // The refused write is counted as well, and no second one follows.
        EXPECT_EQ(destination.writeCalls, 1);
    }
    {
        // Views of different layouts do not fit.
        MemoryAccessor source(10, 10, PixelFormat(kPixelFormatRgb24));
        MemoryAccessor destination(20, 20, PixelFormat(kPixelFormatGray8));
        EXPECT_EQ(RunCore(source, destination, c), LattixXlResult::kFailed);
        MemoryAccessor wide(20, 20, PixelFormat(kPixelFormatRgb48));
        MemoryAccessor wideSource(10, 10, PixelFormat(kPixelFormatRgb48));
        // Both layouts match here, but the core takes 8-bit samples only; callers with 16-bit
        // images hand it 8-bit views instead.
        EXPECT_EQ(RunCore(wideSource, wide, c), LattixXlResult::kFailed);
    }
}

TEST(LattixXlCore, EmptyRectanglesDoNothing)
{
    MemoryAccessor source(10, 10, PixelFormat(kPixelFormatRgb24));
    MemoryAccessor destination(20, 20, PixelFormat(kPixelFormatRgb24));
    // A size of zero or below is empty, and so is a source width as small as 1e-13. The result is
    // kDone, since there was nothing to do, and not a failure.
    for (const RunCase& c : {RunCase{"no width", kPixelFormatRgb24, 10, 10, {0, 0, 10, 10}, {0, 0, 0, 20}, 1, 0, 0},
                             RunCase{"no height", kPixelFormatRgb24, 10, 10, {0, 0, 10, 10}, {0, 0, 20, -1}, 1, 0, 0},
                             RunCase{"no source", kPixelFormatRgb24, 10, 10, {0, 0, 1e-13, 10}, {0, 0, 20, 20}, 1, 0, 0}})
        EXPECT_EQ(RunCore(source, destination, c), LattixXlResult::kDone) << c.name;
    EXPECT_EQ(destination.writeCalls, 0);
    // 3e9 lies beyond the largest int, 2147483647, so its pixel positions could not be converted
    // to indices. That counts as a failure, not as an empty run.
    const RunCase huge{"huge", kPixelFormatRgb24, 10, 10, {3e9, 0, 10, 10}, {0, 0, 20, 20}, 1, 0, 0};
    EXPECT_EQ(RunCore(source, destination, huge), LattixXlResult::kFailed);
}

} // namespace
