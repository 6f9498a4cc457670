// What the toolkit's GIF decoder is given to read: the file from the start
// of the GIF up to where the decoder's reading of the first frame ends (as
// the frame scan found it), then an ending of our own — the rest of a code
// stream when one is to replace the file's, an empty sub-block and the
// trailer. The decoder never reads past the data the scan checked, so a
// file cut anywhere cannot make it take the end of the file for a block
// length, and what follows the first frame (later frames, a damaged tail)
// is never its concern.
//
// The file's version is shown as "87a" as well: the decoder then stops
// after the first frame, and it does not ask for a logical screen of
// non-zero size.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/stream.h>

class QelFile;

class GifDecoderFeed : public wxInputStream {
public:
    // The file (not owned) from `start` on, `fileBytes` of it, then `tail`.
    GifDecoderFeed(QelFile* file, int64_t start, uint64_t fileBytes, std::vector<uint8_t> tail);

    wxFileOffset GetLength() const override;
    bool IsSeekable() const override { return true; }

protected:
    size_t OnSysRead(void* buffer, size_t size) override;
    wxFileOffset OnSysSeek(wxFileOffset position, wxSeekMode mode) override;
    wxFileOffset OnSysTell() const override;

private:
    QelFile* m_file;
    int64_t m_start;
    uint64_t m_fileBytes;
    std::vector<uint8_t> m_tail;
    uint64_t m_position = 0;
};

// The ending after the file's part: the code data (sub-blocks ending in an
// empty one) when given, else an empty sub-block; then the trailer.
std::vector<uint8_t> GifFeedEnding(std::vector<uint8_t> codeData = {});
