// The document of one source image in the toolkit's document/view
// framework: the source file (the document's file name), its document image
// with crop and orientation, the output size settings (the document is an
// amSizeSettings), a private copy of the resize method with its values, and
// the output file name, format and file-exists action.
//
// The views show it and the resize jobs read it. It writes itself as the
// document command text, gives the key under which a preview computation is
// cached, and describes its size and method in words. Changes to the image
// (crop, flips, turns, reset, reload) are undoable commands on the
// document's own command processor (imagecommands.h).
//
// ResampleJobMain is the class the document template creates for every
// opened image; it keeps width and height in one unit. Plain FilterDoc
// objects are the copies that preview passes work on.
//
// A document belongs to the GUI thread; a preview pass works on a copy of
// its own.
#pragma once

#include <cstdint>
#include <memory>

#include <wx/datetime.h>
#include <wx/docview.h>
#include <wx/filename.h>
#include <wx/string.h>

#include "common/amimage.h"
#include "common/sizesettings.h"
#include "foundation/geometry.h"
#include "foundation/imagerect.h"
#include "foundation/pixelformat.h"

class Filter;
class amFilterDocSelection;
class knCommandProcessor;
class wxView;

// What a save job does when the output file exists.
enum FileExistsAction : int {
    kFileExistsSkip = 0,
    kFileExistsUniqueName = 1,
    kFileExistsOverwrite = 2,
};

class FilterDoc : public wxDocument, public amSizeSettings {
public:
    // A reset document: no file, no method, nothing set, mode 6.
    FilterDoc();
    // A copy for a preview pass: owner, failure flag, a clone of the
    // method, source path and kind, output file name, format and
    // file-exists action, the set size slots and the mode, and a document
    // image made afresh from the other's path with the other's transform.
    // The navigator selection and the failure time are not copied.
    FilterDoc(const FilterDoc& other);
    FilterDoc& operator=(const FilterDoc&) = delete;
    ~FilterDoc() override;

    // The document never asks to be saved.
    bool OnSaveModified() override;
    // Creates no view: the views belong to the main frame.
    bool OnCreate(const wxString& path, long flags) override;
    // A knCommandProcessor with an unlimited history.
    wxCommandProcessor* OnCreateCommandProcessor() override;
    // Stores the flag; setting it also marks the owner modified.
    void Modify(bool modified) override;
    // Lets go of the views without closing them (they belong to the main
    // frame), then deletes the document when its document manager lists it.
    bool DeleteAllViews() override;
    // Stores the mode and locks the crop to the output's aspect in mode 4.
    void SetMode(int mode) override;

    // No owner, not failed, no method, empty source path and kind, no
    // output file name or format, file-exists action 0, every size slot
    // unset, mode 6, last edited slot 0. The document image stays.
    void Reset();

    // The document selection that holds this document (not owned), or null.
    amFilterDocSelection* GetOwner() const { return m_owner; }
    void SetOwner(amFilterDocSelection* owner) { m_owner = owner; }

    // The output-size slot the user edited last.
    int GetLastEditedSlot() const { return m_lastEditedSlot; }
    void SetLastEditedSlot(int slot) { m_lastEditedSlot = slot; }

    // The document's method (owned), or null.
    Filter* GetFilter() const { return m_filter.get(); }
    // Stores a clone of the method (null: none).
    void SetFilter(const Filter* filter);

    // Points the document at a file: its file name (views not notified),
    // the source kind (empty: detect the format by content) and the output
    // file name become the path, a known failure is forgotten and the source
    // is described again. False when the file cannot be opened or described
    // (the failure is remembered and logged).
    bool OpenFile(const wxString& path, const wxString& sourceKind = wxString());
    // The document image, created from the file name on first use and
    // whenever it was emptied; an empty image (IsOk false) while a failed
    // file has not changed since it failed. Never null.
    DocumentImage* GetSourceImage();
    // The document image as it stands, without creating it.
    const DocumentImage& GetDocumentImage() const { return m_image; }
    // Reads the source's basic description again (the transform is reset to
    // the whole image); on failure the failure is remembered, the document
    // image becomes empty and the result is false.
    bool ReloadSourceInfo();
    // Opening failed and the file has not been modified since (or its time
    // could not be read then).
    bool HasKnownOpenFailure() const;
    // The modification time of the source file; the invalid date for a
    // given source kind or when the time cannot be read.
    wxDateTime GetFileTime() const;

    PixelFormat GetSourcePixelFormat();
    PixelFormat GetFilePixelFormat();

    const wxFileName& GetOutputFileName() const { return m_outputFile; }
    void SetOutputFileName(const wxFileName& name) { m_outputFile = name; }
    // The output file's full path.
    wxString GetOutputPath() const;
    bool OutputFileExists() const;
    // A codec extension without a leading ".".
    const wxString& GetOutputFormat() const { return m_outputFormat; }
    // Stores the text without one leading ".".
    void SetOutputFormat(const wxString& format);
    int GetFileExistsAction() const { return m_fileExistsAction; }
    void SetFileExistsAction(int action) { m_fileExistsAction = action; }
    // The codec extension to open the source with; empty: by content.
    const wxString& GetSourceKind() const { return m_sourceKind; }
    // The source file's name and extension alone (what Save As proposes).
    wxFileName GetDefaultOutputName() const;

    // The navigator's selection in document coordinates; undefined when
    // there is none.
    const ImageRect& GetSelectionRect() const { return m_selection; }
    void SetSelectionRect(const ImageRect& rect) { m_selection = rect; }

    // -i "<path>" --crop=... --fliphorz --rotate=... -w ... -m <key> -s "..."
    // with trailing blanks removed.
    wxString GetCommandLine() const;
    // The key of a preview computation of the source rectangle (document
    // coordinates) onto the destination rectangle (output pixels): over the
    // method and its values, both rectangles, the orientation and crop, the
    // output size, and the source file with its modification time and size.
    uint32_t GetPreviewCacheKey(const FloatRect& sourceRect, const IntRect& destinationRect) const;
    // "1600 pixels x 1200 pixels @ 300 dpi"; "100%" when nothing is set.
    wxString GetSizeSummary() const;
    // "Lanczos (Sharp)" when a preset matches the values, else the name with
    // the values that are on: "Lanczos(ra:3, ...)". Empty without a method.
    wxString GetMethodSummary() const;

    // The index of the registered method whose key or display name equals
    // the text, ignoring case, the key first for each method in
    // registration order; -1 when none.
    static int FindFilterIndex(const wxString& text);

    // Output size of the settings for this document's source (its oriented
    // crop without the aspect limit and its resolution); see
    // amSizeSettings for the meaning of the arguments.
    using amSizeSettings::GetOutputPixelDimensions;
    using amSizeSettings::GetOutputPixelSize;
    using amSizeSettings::GetOutputPrintSize;
    using amSizeSettings::GetOutputResolution;
    using amSizeSettings::GetOutputScale;
    using amSizeSettings::GetOutputSize;
    using amSizeSettings::IsLargeOutput;
    using amSizeSettings::MakeProportional;
    void GetOutputSize(double* pixelWidth, int pixelWidthUnit, double* pixelHeight, int pixelHeightUnit,
                       double* printWidth, int printWidthUnit, double* printHeight, int printHeightUnit,
                       double* resolution, int resolutionUnit) const;
    void GetOutputPixelDimensions(double* width, int widthUnit, double* height, int heightUnit) const;
    void GetOutputPrintSize(double* width, int widthUnit, double* height, int heightUnit) const;
    void GetOutputResolution(double* resolution, int unit) const;
    // The whole output in pixels (fitted in mode 5, rounded up, clamped).
    void GetOutputPixelSize(uint32_t& width, uint32_t& height) const;
    // The scale in percent per side from the whole pixel size: what a resize
    // job works with.
    void GetOutputScale(double& percentX, double& percentY) const;
    // Wider or higher than 65500 pixels.
    bool IsLargeOutput() const;
    // The side not edited last follows the one edited last.
    void MakeProportional();
    // In mode 4 the crop locks to the aspect of the output; otherwise the
    // lock is off.
    void UpdateCropAspect();
    // The source as the size computation sees it: the oriented crop without
    // the aspect limit, with the source's resolution.
    BasicImageInfo GetSizeSource() const;

    // Image commands, each submitted to the document's command processor.
    // The flips and turns are undoable and name the navigator view that
    // issued them (null: none); Crop keeps the output's scale ("Crop"), or
    // with keepScale false its size ("Crop-Extend"); the rectangle is in
    // fractions of the current view. Reset Image and Reload Image clear the
    // history first and cannot be undone. False when the command did not
    // run.
    bool FlipHorizontal(wxView* view);
    bool FlipVertical(wxView* view);
    bool RotateLeft(wxView* view);
    bool RotateRight(wxView* view);
    bool Crop(const ImageRect& rect, bool keepScale);
    bool ResetImage();
    bool ReloadImage();
    // The document's command processor, made when the document has none
    // (documents not created through the document template).
    knCommandProcessor* GetImageCommandProcessor();

private:
    // Creates the document image from the file name; true when it was
    // created (whether or not the file could be opened).
    bool CreateSourceImage();
    void RecordOpenFailure();
    bool SubmitCommand(int kind, wxView* view, const ImageRect& rect);

    amFilterDocSelection* m_owner = nullptr;
    int32_t m_lastEditedSlot = 0;
    wxDateTime m_failureTime;
    bool m_bOpenFailed = false;
    std::unique_ptr<Filter> m_filter;
    ImageRect m_selection;
    // One object for the document's life, so that a job's pointer to it
    // stays valid; emptied and filled again through Assign.
    DocumentImage m_image;
    wxFileName m_outputFile;
    wxString m_outputFormat;
    int32_t m_fileExistsAction = kFileExistsSkip;
    wxString m_sourceKind;

    wxDECLARE_DYNAMIC_CLASS(FilterDoc);
};

// The document of an opened image: width and height (pixel and print) are
// kept in one unit.
class ResampleJobMain : public FilterDoc {
public:
    ResampleJobMain() = default;

    void SetWidth(int unit, double value) override;
    void SetHeight(int unit, double value) override;
    void SetPrintWidth(int unit, double value) override;
    void SetPrintHeight(int unit, double value) override;

private:
    wxDECLARE_DYNAMIC_CLASS(ResampleJobMain);
};

// The document command text of a document (the batch writer stores it).
wxString GetDocumentCommandLine(const FilterDoc& document);
