// The toolkit's input stream over one of our byte streams, so that the
// toolkit's decoders can read from a QelFile. Positions are the QelFile's
// own. A read delivers either everything asked for or nothing: a short read
// counts as none, with the stream at its end or in error.
#pragma once

#include <wx/stream.h>

class QelFile;

class knInputStreamQelFile : public wxInputStream {
public:
    // The stream is not owned.
    explicit knInputStreamQelFile(QelFile* file);

    wxFileOffset GetLength() const override;
    bool IsSeekable() const override { return true; }

protected:
    size_t OnSysRead(void* buffer, size_t size) override;
    wxFileOffset OnSysSeek(wxFileOffset position, wxSeekMode mode) override;
    wxFileOffset OnSysTell() const override;

    QelFile* GetQelFile() const { return m_file; }

private:
    QelFile* m_file;
};
