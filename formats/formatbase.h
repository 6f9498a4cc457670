// The common part of image readers and writers: the state, the stream, the
// report flag, the image description and the current row.
//
// States: 1 opened on a file, 2 ready (header read or written), 3 closed,
// 4 failed (also the state after construction).
#pragma once

#include <cstdint>

#include "foundation/qelstring.h"

class QelFile;
class ImageInfo;

class FormatBase {
public:
    enum State : int {
        kStateOpened = 1,
        kStateReady = 2,
        kStateClosed = 3,
        kStateFailed = 4,
    };

    FormatBase() = default;
    FormatBase(const FormatBase&) = delete;
    FormatBase& operator=(const FormatBase&) = delete;
    // Destructors close nothing: the owner calls Close first. They free
    // only what this layer owns (the image description).
    virtual ~FormatBase();

    // Frees the format library's state and, for a writer that has not
    // failed, finishes the file. Close calls it at most once per use of the
    // object, also for an object whose header was never read or written
    // (a probed reader, a writer whose Open refused the image), so it frees
    // only what exists. In the failed state (IsFailed) an implementation
    // must only free its library state: it must not finish the file or
    // write metadata. A writer's image description is still present during
    // the call. A writer answers false when finishing the file failed.
    virtual bool Release() { return true; }

    // Readers: frees the description and the row buffer, leaves the file
    // open (it belongs to whoever opened it). Writers: finishes and closes
    // the file. See FormatDecoder::Close and FormatEncoder::Close.
    virtual bool Close() = 0;

    State GetState() const { return m_state; }
    bool IsFailed() const { return m_state == kStateFailed; }
    QelFile* GetFile() const { return m_file; }
    ImageInfo* GetImageInfo() const { return m_imageInfo; }
    int GetCurrentRow() const { return m_currentRow; }

    // Returns the previous value.
    bool SetReportErrors(bool report);
    bool GetReportErrors() const { return m_bReportErrors; }
    // While the report flag is set, keeps the text (when given) as this
    // object's last message and passes code and text to ReportCodecMessage.
    // False for an error (kCodecError), true otherwise, in every case.
    bool Report(int code, const char* text);

    // The text of the most recent error or warning that this reader or
    // writer reported, also of its format library; empty when none. Each
    // object keeps its own, so a job on one thread never reads the message
    // of another's.
    const string& GetLastMessage() const { return m_lastMessage; }
    // Null or "" clears it.
    void SetLastMessage(const char* text);

    // Closes the stream and forgets it.
    void CloseFile();

protected:
    // Deletes the image description.
    void DeleteImageInfo();
    // Calls Release unless it ran since the object was last opened.
    bool ReleaseOnce();

    State m_state = kStateFailed;
    QelFile* m_file = nullptr;
    bool m_bReportErrors = true;
    ImageInfo* m_imageInfo = nullptr;
    int m_currentRow = 0;
    // Set once Release has run; cleared when the object is opened again.
    bool m_bReleased = false;
    string m_lastMessage;
};
