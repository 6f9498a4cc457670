// The nine kernel filters: one resampler, FilterGeneralInterpolation, and
// nine methods that differ only in their kernel function and tap count.
// All nine carry the same three settings (unsharp masking with intensity
// and radius) and the same two built-in presets; the resampler does not
// read them, so no sharpening is applied.
//
// The resampling itself is kernelresampler.h. A run keeps everything it
// needs in objects of its own, so a preview and a save can run at once on
// different filter objects.
#pragma once

#include <cstdint>

#include "common/filter.h"
#include "foundation/qelthread.h"

class FilterGeneralInterpolation : public Filter {
public:
    FilterGeneralInterpolation() = default;
    ~FilterGeneralInterpolation() override;

    // The settings rows and presets shared by the nine methods.
    void BuildSettings() override;
    // Pixels of the destination rectangle done, of all, during and after
    // the last run (0 before the first).
    float GetProgress() override;
    // Resumes a preview from the rows the preview cache holds for the key
    // and stores the rows it wrote there when it ends, also after an abort.
    bool Process(ImageAccessor& source, const FloatRect& sourceRect, ImageAccessor& destination,
                 const IntRect& destinationRect, ResizeJob& job, bool preview, uint32_t previewKey) override;

    // The kernel value at a distance in source pixels; safe to call from
    // several threads at once.
    virtual double GetWeight(double distance) const = 0;
    // Taps per axis (at most 6).
    virtual int GetTapCount() const = 0;

private:
    void SetProgress(uint64_t done, uint64_t total);

    QelThreadLock m_progressLock{"fgi::p"};
    uint64_t m_pixelsDone = 0;
    uint64_t m_pixelsTotal = 1;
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
