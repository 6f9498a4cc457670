// The nine kernel filters: one separable resampler, FilterGeneralInterpolation,
// and nine methods that differ only in their kernel function and tap count.
// All nine carry the same three settings (unsharp masking with intensity
// and radius) and the same two built-in presets.
#pragma once

#include "common/filter.h"

class FilterGeneralInterpolation : public Filter {
public:
    // The settings rows and presets shared by the nine methods.
    void BuildSettings() override;
    float GetProgress() override;
    bool Process(ImageAccessor& source, const FloatRect& sourceRect, ImageAccessor& destination,
                 const IntRect& destinationRect, ResizeJob& job, bool preview, uint32_t previewKey) override;

    // The kernel value at a distance in source pixels.
    virtual double GetWeight(double distance) const = 0;
    // Taps per axis (at most 6).
    virtual int GetTapCount() const = 0;
};

class FilterNearest : public FilterGeneralInterpolation {
public:
    uint32_t GetId() const override;
    std::unique_ptr<Filter> CreateNew() const override;
    wxString GetName() const override;
    wxString GetKey() const override;
    double GetWeight(double distance) const override;
    int GetTapCount() const override;
};

class FilterBilinear : public FilterGeneralInterpolation {
public:
    uint32_t GetId() const override;
    std::unique_ptr<Filter> CreateNew() const override;
    wxString GetName() const override;
    wxString GetKey() const override;
    double GetWeight(double distance) const override;
    int GetTapCount() const override;
};

class FilterHermite : public FilterGeneralInterpolation {
public:
    uint32_t GetId() const override;
    std::unique_ptr<Filter> CreateNew() const override;
    wxString GetName() const override;
    wxString GetKey() const override;
    double GetWeight(double distance) const override;
    int GetTapCount() const override;
};

class FilterBell : public FilterGeneralInterpolation {
public:
    uint32_t GetId() const override;
    std::unique_ptr<Filter> CreateNew() const override;
    wxString GetName() const override;
    wxString GetKey() const override;
    double GetWeight(double distance) const override;
    int GetTapCount() const override;
};

class FilterMitchell : public FilterGeneralInterpolation {
public:
    uint32_t GetId() const override;
    std::unique_ptr<Filter> CreateNew() const override;
    wxString GetName() const override;
    wxString GetKey() const override;
    double GetWeight(double distance) const override;
    int GetTapCount() const override;
};

class FilterCatmullRom : public FilterGeneralInterpolation {
public:
    uint32_t GetId() const override;
    std::unique_ptr<Filter> CreateNew() const override;
    wxString GetName() const override;
    wxString GetKey() const override;
    double GetWeight(double distance) const override;
    int GetTapCount() const override;
};

class FilterBSpline : public FilterGeneralInterpolation {
public:
    uint32_t GetId() const override;
    std::unique_ptr<Filter> CreateNew() const override;
    wxString GetName() const override;
    wxString GetKey() const override;
    double GetWeight(double distance) const override;
    int GetTapCount() const override;
};

class FilterBicubic : public FilterGeneralInterpolation {
public:
    uint32_t GetId() const override;
    std::unique_ptr<Filter> CreateNew() const override;
    wxString GetName() const override;
    wxString GetKey() const override;
    double GetWeight(double distance) const override;
    int GetTapCount() const override;
};

class FilterLanczos : public FilterGeneralInterpolation {
public:
    uint32_t GetId() const override;
    std::unique_ptr<Filter> CreateNew() const override;
    wxString GetName() const override;
    wxString GetKey() const override;
    double GetWeight(double distance) const override;
    int GetTapCount() const override;
};
