// The resize method "Lattix XL", the application's default method: the
// program's own edge-adaptive core on 8-bit views of the job's rows, with
// unsharp masking or grain and fine-tuning settings.
#pragma once

#include "common/filter.h"

class FilterLattixXl : public Filter {
public:
    void BuildSettings() override;
    uint32_t GetId() const override;
    float GetProgress() override;
    std::unique_ptr<Filter> CreateNew() const override;
    bool Process(ImageAccessor& source, const FloatRect& sourceRect, ImageAccessor& destination,
                 const IntRect& destinationRect, ResizeJob& job, bool preview, uint32_t previewKey) override;
    wxString GetName() const override;
    wxString GetKey() const override;
};
