// An 8-bit view of a job's 16-bit accessor, for the Lattix XL core, which
// works on 8-bit samples.
//
// Rows read through the view are read from the underlying accessor (same
// key) and narrowed to 8 bits per channel (the high byte); rows written are
// widened back (x257, so 8-bit samples survive the round trip) and go on to
// the unsharp mask when one is given, else straight to the underlying
// accessor. Instead of the unsharp mask the view can add grain to the
// colour samples of each written row (never to alpha). Every written row is
// announced through OnRowWritten.
//
// The view's working format is the underlying one with 8 bits per channel;
// both border modes clamp. Conversions use a converter of the view's own,
// so a preview and a save can run at the same time.
#pragma once

#include <cstdint>
#include <vector>

#include "common/imageaccessor.h"
#include "common/resamplers/samplelayout.h"
#include "foundation/rowconverter.h"

class FilterLattixXl;
class UnsharpMaskPostProcess;

class MphViewImageAccessor : public ImageAccessor {
public:
    // The underlying accessor is not owned and must outlive the view.
    explicit MphViewImageAccessor(ImageAccessor& underlying);
    ~MphViewImageAccessor() override;

    int GetWidth() const override;
    int GetHeight() const override;
    bool ReadRow(int x, int y, int count, void* out, const void* key) override;
    // Adds the grain (when on), widens the row and hands it to the unsharp
    // mask or the underlying accessor; then OnRowWritten (y). False when the
    // row could not be converted or written.
    bool WriteRow(int x, int y, int count, const void* data, const void* key) override;
    // Called after every row written through the view.
    virtual void OnRowWritten(int y);

    // Not owned; null sends rows straight to the underlying accessor.
    void SetPostProcess(UnsharpMaskPostProcess* postProcess) { m_postProcess = postProcess; }
    // Grain of the given amplitude in 8-bit sample units (0 = none).
    void SetGrain(int amplitude);
    int GetGrainAmplitude() const { return m_grain ? m_grainAmplitude : 0; }

    ImageAccessor& GetUnderlying() const { return m_underlying; }

private:
    ImageAccessor& m_underlying;
    UnsharpMaskPostProcess* m_postProcess = nullptr;
    bool m_grain = false;
    int m_grainAmplitude = 0;
    SampleLayout m_layout;
    RowConverter m_converter;
    std::vector<uint8_t> m_wideRow;
    std::vector<uint8_t> m_grainRow;
};

// The view of the Lattix XL filter: it also tells the filter about every
// finished row, so that a preview can be cached while it grows.
class LattixXlMphViewImageAccessor : public MphViewImageAccessor {
public:
    LattixXlMphViewImageAccessor(ImageAccessor& underlying, FilterLattixXl* notify)
        : MphViewImageAccessor(underlying), m_notify(notify)
    {
    }
    // FilterLattixXl::StorePreviewRows (y) when there is a filter to notify.
    void OnRowWritten(int y) override;

private:
    FilterLattixXl* m_notify;
};
