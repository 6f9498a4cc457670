// The resize method "Lattix": the program's own edge-adaptive
// interpolation (lattixengine.h) with unsharp masking and fine-tuning
// settings.
//
// A run maps the settings onto the engine: Artificial Detail de to the
// detail strength trunc(0.4 de); Strength st to s = st / 100, m = (s^2 -
// s) / 2 + s, the curvature weight m and the gradient weight (m + sqrt m) /
// 2; Sensitivity se to t = 1 - se / 100, the sensitivity factor ((t^2 - t)
// / 2 + t)^2; "Use anti-aliasing" to the anti-aliasing. The engine reads
// the job's source rows (their high bytes), its rows go to the
// destination through an unsharp mask (intensity and radius from the
// settings, or none with the group switched off), and a preview resumes
// after the rows the preview cache holds and stores what it finished: all
// of it, or with unsharp masking off (whose rows would leave late) also
// the rows finished before an abort.
//
// Progress: a + (1 - a) x pixels written / pixels in all, a = 0.08 with
// anti-aliasing (its band preparation comes first), 0 outside a run; kept
// in the filter object and read from any thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "common/filter.h"

class FilterLattix : public Filter {
public:
    // The share of the progress that anti-aliasing's first band takes.
    static constexpr float kAntiAliasingProgressStart = 0.08f;

    // The engine's parameters as the settings give them.
    struct EngineSettings {
        bool unsharpMasking = false;
        float intensity = 0;
        float radius = 0;
        int artificialDetail = 0;
        float curvatureWeight = 0;
        float gradientWeight = 0;
        float sensitivityFactor = 0;
        bool antiAliasing = false;
    };

    FilterLattix();

    void BuildSettings() override;
    uint32_t GetId() const override;
    float GetProgress() override;
    // Output rows handed out over the destination height, 0 outside a run.
    float GetPreviewProgress() override;
    std::unique_ptr<Filter> CreateNew() const override;
    bool Process(ImageAccessor& source, const FloatRect& sourceRect, ImageAccessor& destination,
                 const IntRect& destinationRect, ResizeJob& job, bool preview, uint32_t previewKey) override;
    wxString GetName() const override;
    wxString GetKey() const override;

    EngineSettings GetEngineSettings() const;
    // The most bytes the engine of a run may take (0: no limit), so that a
    // test can see a refused allocation.
    void SetMemoryLimit(size_t bytes) { m_memoryLimit = bytes; }

private:
    class MyParams;

    std::atomic<bool> m_bRunning{false};
    std::atomic<bool> m_bAntiAliasing{false};
    std::atomic<int64_t> m_progressDone{0};
    std::atomic<int64_t> m_progressTotal{1};
    std::atomic<float> m_previewProgress{0.0f};
    size_t m_memoryLimit = 0;
};
