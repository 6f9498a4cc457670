// The estimate of a job's remaining time from its stop-watch and its
// progress. Each estimate compares the new sample with the previous one:
// the time the whole job would take at that pace is one rate sample, and
// the estimate is the mean rate applied to the part still to do, plus one
// second. The mean is recomputed only at every second rate sample (the
// even positions of the rate ring), so the first sample alone gives no
// estimate and the figure shown does not jump with every call.
//
// Not locked: the job asks it on the GUI thread only.
#pragma once

#include <cstdint>

class TimeLeftEstimator {
public:
    static constexpr int kSampleCount = 10;
    static constexpr int kRateCount = 19;
    // Progress steps at or below this give no rate.
    static constexpr double kMinimumProgressStep = 0.00001;
    // Added to every estimate that is not 0.
    static constexpr int64_t kExtraMilliseconds = 1000;

    // Unset: the next estimate starts it.
    void Reset();
    // Remaining milliseconds after elapsed ms at progress 0..1; 0 when
    // unknown (the first call, no progress since the previous call, time
    // standing still, or no mean yet).
    int64_t Estimate(int64_t elapsed, double progress);

    int64_t GetMeanRate() const { return m_meanRate; }

private:
    struct Sample {
        int64_t time = 0;
        double progress = 0;
    };

    Sample m_samples[kSampleCount];
    int m_sampleIndex = -1;
    int64_t m_rates[kRateCount] = {};
    int m_rateIndex = 0;
    int64_t m_meanRate = 0;
};
