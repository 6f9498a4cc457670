// The resize method "Lattix XL", the application's default method: the
// program's own edge-adaptive core on 8-bit views of the job's rows, with
// unsharp masking or grain and fine-tuning settings.
//
// A run reads its settings (sharpness sqrt(sh) x 0.15, artificial detail,
// edge boost and detail boost), sends the core's rows through an unsharp
// mask (intensity and radius x 0.75, the artificial detail as its grain)
// or, without one, adds the artificial detail as grain itself, and for a
// preview restores the rows the preview cache holds and caches the rows as
// they grow: after the first new row and then every 17 rows without unsharp
// masking (whose rows leave late), only the whole result with it.
#pragma once

#include <atomic>
#include <cstdint>

#include "common/filter.h"
#include "foundation/geometry.h"

class FilterLattixXl : public Filter {
public:
    // Rows of a growing preview between two stores.
    static constexpr int kPreviewStoreStride = 17;

    FilterLattixXl();

    void BuildSettings() override;
    uint32_t GetId() const override;
    // Rows done over rows total (both counted in pixels), 0 when the total
    // is 0; read from the GUI thread while Process runs.
    float GetProgress() override;
    std::unique_ptr<Filter> CreateNew() const override;
    bool Process(ImageAccessor& source, const FloatRect& sourceRect, ImageAccessor& destination,
                 const IntRect& destinationRect, ResizeJob& job, bool preview, uint32_t previewKey) override;
    wxString GetName() const override;
    wxString GetKey() const override;

    // Row y of the destination is finished: stores the rows finished so far
    // in the preview cache once more than the threshold are done (with
    // unsharp masking only when the last row is done), and moves the
    // threshold 16 rows past them.
    void StorePreviewRows(int y);

    uint64_t GetRowsDone() const { return m_rowsDone.load(); }
    uint64_t GetRowsTotal() const { return m_rowsTotal.load(); }
    int GetPreviewThreshold() const { return m_previewThreshold; }

private:
    std::atomic<uint64_t> m_rowsDone{0};
    std::atomic<uint64_t> m_rowsTotal{1};
    IntRect m_destinationRect;
    int m_previewThreshold = 0;
    uint32_t m_previewKey = 0;
    bool m_bUnsharpMasking = false;
    ImageAccessor* m_destination = nullptr;
};
