// A read-ahead window over another stream. The window is placed by an
// estimate of the direction in which the reader moves: reading forwards it
// starts at the requested position, reading backwards (bottom-up formats
// read their rows from the end) it ends just after it, so both directions
// refill only once per window. Large reads bypass the window.
#pragma once

#include <cstdint>

#include "foundation/qelfile.h"

class BufferedFile : public QelFile {
public:
    static constexpr uint32_t kWindowCapacity = 0x20000;

    // Takes over `inner`: closing this stream closes it. The size is taken
    // from the inner stream unless the mode is kModeCreate; reading starts
    // at the inner stream's position.
    BufferedFile(QelFile* inner, int mode);

    QelFile* MakeBuffered() override { return this; }
    uint32_t Read(void* destination, uint32_t count) override;
    // Writes through to the inner stream; the window never keeps stale bytes.
    uint32_t Write(const void* source, uint32_t count) override;
    int64_t Tell() override { return m_position; }
    int64_t GetSize() override { return m_size; }
    // Never past the end: the position is clamped to 0 .. size.
    int64_t Seek(int64_t offset, int whence) override;

protected:
    void DoClose() override;
    // Drops the window and maps the inner stream; the position returns to 0.
    const void* DoMap() override;
    void DoUnmap() override;

private:
    bool InWindow(int64_t position) const
    {
        return position >= m_windowStart && position < m_windowStart + m_windowLength;
    }
    // Fills the window around `position`. False when the inner stream
    // delivered less than asked (the window then holds what came).
    bool Refill(int64_t position);
    uint32_t ReadInner(void* destination, uint32_t count);
    bool MoveInner(int64_t position);
    void DropWindow();

    QelFile* m_inner;
    int64_t m_innerPosition;
    int64_t m_size = 0;
    uint8_t* m_window = nullptr;
    int64_t m_windowStart = 0;
    uint32_t m_windowLength = 0;
    uint32_t m_windowCapacity = 0;
    float m_direction = 0.0f;
    int64_t m_position = 0;
};
