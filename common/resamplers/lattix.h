// The resize method "Lattix": the program's own edge-adaptive
// interpolation with unsharp masking and fine-tuning settings.
#pragma once

#include "common/filter.h"

class FilterLattix : public Filter {
public:
    void BuildSettings() override;
    uint32_t GetId() const override;
    float GetProgress() override;
    float GetPreviewProgress() override;
    std::unique_ptr<Filter> CreateNew() const override;
    bool Process(ImageAccessor& source, const FloatRect& sourceRect, ImageAccessor& destination,
                 const IntRect& destinationRect, ResizeJob& job, bool preview, uint32_t previewKey) override;
    wxString GetName() const override;
    wxString GetKey() const override;
};
