/*
 * Turns successive pairs of elapsed time and progress into a remaining time. Each call stores its
 * sample, derives a whole-job duration from the step since the last one, and scales the mean
 * duration by the work left.
 */
#include "common/timeleftestimator.h"

#include <cmath>

void TimeLeftEstimator::Reset()
{
    m_sampleIndex = -1;
    m_rateIndex = 0;
    m_meanRate = 0;
    for (int64_t& rate : m_rates)
        rate = 0;
}

int64_t TimeLeftEstimator::Estimate(int64_t elapsed, double progress)
{
    if (m_sampleIndex < 0) {
        // The first call only starts the estimate: the ring holds zeros, so
        // the next call measures from the start of the job.
        for (Sample& sample : m_samples)
            sample = Sample();
        m_sampleIndex = 0;
        for (int64_t& rate : m_rates)
            rate = 0;
        m_meanRate = 0;
        return 0;
    }

    const Sample& previous = m_samples[m_sampleIndex];
    const int64_t dt = elapsed - previous.time;
    const double dp = progress - previous.progress;
    m_sampleIndex = (m_sampleIndex + 1) % kSampleCount;
    m_samples[m_sampleIndex].time = elapsed;
    m_samples[m_sampleIndex].progress = progress;

    // The sample is already stored, so a rejected step is not carried over to the next call.
    if (dp <= kMinimumProgressStep || dt <= 0)
        return 0;
    const double wholeJob = std::trunc(static_cast<double>(dt) / dp);
    // Zero marks an empty slot in the rate ring, so it must not be stored as a rate.
    if (!(wholeJob > 0))
        return 0;
    const auto rate = static_cast<int64_t>(wholeJob);

    m_rateIndex = (m_rateIndex + 1) % kRateCount;
    m_rates[m_rateIndex] = rate;
    // After a reset, 2000 ms at 0.25 stores 8000 at position 1 and returns 0; 4000 ms at 0.5 fills
    // position 2, giving mean 8000 and result 5000.
    if (m_rateIndex % 2 == 0) {
        int64_t sum = 0;
        int64_t count = 0;
        for (int64_t r : m_rates) {
            if (r != 0) {
                sum += r;
                ++count;
            }
        }
        m_meanRate = count > 0 ? sum / count : 0;
    }

    const auto remaining = static_cast<int64_t>(std::trunc(static_cast<double>(m_meanRate) * (1.0 - progress)));
    return remaining > 0 ? remaining + kExtraMilliseconds : 0;
}
