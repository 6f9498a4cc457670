// The per-image document: its source image with the memory of a failed
// open, its method, output file, the output-size operations over its
// source, the command text and the preview key.
#include "common/filterdoc.h"

#include <sys/stat.h>

#include <cstring>

#include <wx/log.h>

#include "common/docselection.h"
#include "common/filter.h"
#include "common/filterregistry.h"
#include "common/imagecommands.h"
#include "foundation/hash.h"
#include "foundation/translate.h"

wxIMPLEMENT_DYNAMIC_CLASS(FilterDoc, wxDocument);
wxIMPLEMENT_DYNAMIC_CLASS(ResampleJobMain, FilterDoc);

namespace {

// What identifies the contents of a file on disk: its modification time
// (nanoseconds) and size. False when the file cannot be examined.
struct FileStamp {
    int64_t modifiedNs = 0;
    int64_t size = 0;
};

bool ReadFileStamp(const wxString& path, FileStamp& stamp)
{
    if (path.empty())
        return false;
    struct stat st;
    if (::stat(path.fn_str(), &st) != 0)
        return false;
    stamp.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.size = static_cast<int64_t>(st.st_size);
    return true;
}

template <class T>
uint32_t Fold(uint32_t running, const T& value)
{
    return HashCombine(running, &value, sizeof(value));
}

uint32_t FoldRect(uint32_t running, int32_t x, int32_t y, int32_t width, int32_t height)
{
    const int32_t values[4] = {x, y, width, height};
    return HashCombine(running, values, sizeof(values));
}

uint32_t FoldFloatRect(uint32_t running, const FloatRect& rect)
{
    // The bit patterns of the four floats: a preview of a source rectangle
    // a fraction of a pixel away computes other rows.
    int32_t values[4];
    const float floats[4] = {rect.x, rect.y, rect.width, rect.height};
    std::memcpy(values, floats, sizeof(values));
    return FoldRect(running, values[0], values[1], values[2], values[3]);
}

} // namespace

FilterDoc::FilterDoc()
{
    Reset();
}

FilterDoc::FilterDoc(const FilterDoc& other) : wxDocument(), amSizeSettings()
{
    Reset();
    m_owner = other.m_owner;
    m_bOpenFailed = other.m_bOpenFailed;
    if (other.m_filter)
        m_filter = other.m_filter->Clone();
    SetFilename(other.GetFilename(), false);
    m_outputFile = other.m_outputFile;
    m_outputFormat = other.m_outputFormat;
    m_fileExistsAction = other.m_fileExistsAction;
    other.CopyTo(this);
    m_sourceKind = other.m_sourceKind;
    // An image that was never opened has nothing to describe again (and
    // asking would log an error for an empty path).
    if (other.m_image.IsOk()) {
        std::unique_ptr<DocumentImage> image =
            DocumentImage::Create(other.m_image.GetPath().c_str(), other.m_image.GetSourceKind().c_str());
        m_image.Assign(*image);
        if (m_image.IsOk()) {
            m_image.GetTransform().Assign(other.m_image.GetTransform());
            m_image.ResetLineCache();
        }
    }
}

FilterDoc::~FilterDoc() = default;

bool FilterDoc::OnSaveModified()
{
    return true;
}

bool FilterDoc::OnCreate(const wxString&, long)
{
    return true;
}

wxCommandProcessor* FilterDoc::OnCreateCommandProcessor()
{
    return new knCommandProcessor(-1);
}

void FilterDoc::Modify(bool modified)
{
    wxDocument::Modify(modified);
    if (modified && m_owner)
        m_owner->Modify(true);
}

bool FilterDoc::DeleteAllViews()
{
    // The views belong to the main frame and outlive the document: they
    // forget it instead of being closed.
    wxList views = m_documentViews;
    m_documentViews.Clear();
    for (wxList::compatibility_iterator node = views.GetFirst(); node; node = node->GetNext()) {
        wxView* view = static_cast<wxView*>(node->GetData());
        if (view && view->GetDocument() == this)
            view->SetDocument(nullptr);
    }
    wxDocument::DeleteAllViews();
    return true;
}

void FilterDoc::SetMode(int mode)
{
    amSizeSettings::SetMode(mode);
    UpdateCropAspect();
}

void FilterDoc::Reset()
{
    m_owner = nullptr;
    m_bOpenFailed = false;
    m_failureTime = wxDateTime();
    m_filter.reset();
    SetFilename(wxString(), false);
    m_sourceKind.clear();
    m_outputFormat.clear();
    m_outputFile.Clear();
    m_fileExistsAction = kFileExistsSkip;
    Clear();
    SetMode(kSizeModeReset);
    m_lastEditedSlot = 0;
}

void FilterDoc::SetFilter(const Filter* filter)
{
    m_filter = filter ? filter->Clone() : nullptr;
}

bool FilterDoc::OpenFile(const wxString& path, const wxString& sourceKind)
{
    SetFilename(path, false);
    m_sourceKind = sourceKind;
    m_outputFile = wxFileName(path);
    m_bOpenFailed = false;
    m_failureTime = wxDateTime();
    // Emptied, so that the next request creates it from the new file.
    m_image.Assign(GetEmptyDocumentImage());
    return ReloadSourceInfo();
}

bool FilterDoc::CreateSourceImage()
{
    if (m_image.IsOk() || GetFilename().empty() || HasKnownOpenFailure())
        return false;
    std::unique_ptr<DocumentImage> image =
        DocumentImage::Create(GetFilename().utf8_str().data(), m_sourceKind.utf8_str().data());
    m_image.Assign(*image);
    if (!m_image.IsOk())
        RecordOpenFailure();
    return true;
}

DocumentImage* FilterDoc::GetSourceImage()
{
    CreateSourceImage();
    return &m_image;
}

void FilterDoc::RecordOpenFailure()
{
    m_bOpenFailed = true;
    m_failureTime = GetFileTime();
}

bool FilterDoc::ReloadSourceInfo()
{
    // A document image made just now has just read the description.
    if (CreateSourceImage())
        return m_image.IsOk();
    if (!m_image.IsOk())
        return false;
    m_image.ClearReadFlags();
    if (m_image.ReadInfo(true))
        return true;
    wxLogError("%s", FormatTranslated(TranslateText("Could not open file '%s'."), GetFilename()));
    RecordOpenFailure();
    m_image.Assign(GetEmptyDocumentImage());
    return false;
}

bool FilterDoc::HasKnownOpenFailure() const
{
    if (!m_bOpenFailed)
        return false;
    if (!m_failureTime.IsValid())
        return true;
    return GetFileTime() == m_failureTime;
}

wxDateTime FilterDoc::GetFileTime() const
{
    FileStamp stamp;
    if (!m_sourceKind.empty() || !ReadFileStamp(GetFilename(), stamp))
        return wxDateTime();
    return wxDateTime(wxLongLong(stamp.modifiedNs / 1000000));
}

PixelFormat FilterDoc::GetSourcePixelFormat()
{
    return GetSourceImage()->GetPixelFormat();
}

PixelFormat FilterDoc::GetFilePixelFormat()
{
    return GetSourceImage()->GetFilePixelFormat();
}

wxString FilterDoc::GetOutputPath() const
{
    return m_outputFile.GetFullPath();
}

bool FilterDoc::OutputFileExists() const
{
    return m_outputFile.IsOk() && m_outputFile.FileExists();
}

void FilterDoc::SetOutputFormat(const wxString& format)
{
    m_outputFormat = format.StartsWith(".") ? format.Mid(1) : format;
}

wxFileName FilterDoc::GetDefaultOutputName() const
{
    return wxFileName(wxFileName(GetFilename()).GetFullName());
}

wxString FilterDoc::GetCommandLine() const
{
    wxString text = wxString::Format("-%s \"%s\" ", "i", GetFilename());
    text += wxString::FromUTF8(m_image.GetTransform().ToCommandLine().c_str());
    text += ToText();
    if (m_filter)
        text += m_filter->GetCommandLine();
    text.Trim(true);
    return text;
}

wxString GetDocumentCommandLine(const FilterDoc& document)
{
    return document.GetCommandLine();
}

uint32_t FilterDoc::GetPreviewCacheKey(const FloatRect& sourceRect, const IntRect& destinationRect) const
{
    uint32_t key = m_filter ? m_filter->GetId() : 0;
    key = FoldFloatRect(key, sourceRect);
    key = FoldRect(key, destinationRect.x, destinationRect.y, destinationRect.width, destinationRect.height);
    const ImageTransform& transform = m_image.GetTransform();
    key = Fold(key, transform.GetHash());
    const wxString path = GetFilename();
    if (!path.empty()) {
        const wxCharBuffer narrow = path.mb_str();
        key = HashCombine(key, narrow.data(), narrow.length());
    }
    if (m_filter)
        key = Fold(key, m_filter->GetSettingsHash());

    // The crop, which the orientation hash leaves out: two crops show the
    // same document coordinates of different pixels.
    const IntRect crop = transform.GetAspectCropRect();
    key = FoldRect(key, crop.x, crop.y, crop.width, crop.height);
    // The whole output size, which decides the scale of the rows.
    uint32_t outputSize[2] = {0, 0};
    GetOutputPixelSize(outputSize[0], outputSize[1]);
    key = HashCombine(key, outputSize, sizeof(outputSize));
    // The file's contents as they stand on disk: a file edited since an
    // earlier preview of the same path must not be shown from it.
    FileStamp stamp;
    if (ReadFileStamp(path, stamp)) {
        key = Fold(key, stamp.modifiedNs);
        key = Fold(key, stamp.size);
    }
    return key;
}

int FilterDoc::FindFilterIndex(const wxString& text)
{
    for (int i = 0; i < GetFilterCount(); ++i) {
        const Filter* filter = ::GetFilter(i);
        if (!filter)
            continue;
        if (filter->GetKey().IsSameAs(text, false) || filter->GetName().IsSameAs(text, false))
            return i;
    }
    return -1;
}

BasicImageInfo FilterDoc::GetSizeSource() const
{
    return m_image.GetCroppedBasicInfo(false);
}

void FilterDoc::GetOutputSize(double* pixelWidth, int pixelWidthUnit, double* pixelHeight, int pixelHeightUnit,
                              double* printWidth, int printWidthUnit, double* printHeight, int printHeightUnit,
                              double* resolution, int resolutionUnit) const
{
    amSizeSettings::GetOutputSize(GetSizeSource(), pixelWidth, pixelWidthUnit, pixelHeight, pixelHeightUnit,
                                  printWidth, printWidthUnit, printHeight, printHeightUnit, resolution,
                                  resolutionUnit);
}

void FilterDoc::GetOutputPixelDimensions(double* width, int widthUnit, double* height, int heightUnit) const
{
    amSizeSettings::GetOutputPixelDimensions(GetSizeSource(), width, widthUnit, height, heightUnit);
}

void FilterDoc::GetOutputPrintSize(double* width, int widthUnit, double* height, int heightUnit) const
{
    amSizeSettings::GetOutputPrintSize(GetSizeSource(), width, widthUnit, height, heightUnit);
}

void FilterDoc::GetOutputResolution(double* resolution, int unit) const
{
    amSizeSettings::GetOutputResolution(GetSizeSource(), resolution, unit);
}

void FilterDoc::GetOutputPixelSize(uint32_t& width, uint32_t& height) const
{
    amSizeSettings::GetOutputPixelSize(GetSizeSource(), width, height);
}

void FilterDoc::GetOutputScale(double& percentX, double& percentY) const
{
    amSizeSettings::GetOutputScale(GetSizeSource(), percentX, percentY);
}

bool FilterDoc::IsLargeOutput() const
{
    return amSizeSettings::IsLargeOutput(GetSizeSource());
}

void FilterDoc::MakeProportional()
{
    amSizeSettings::MakeProportional(m_lastEditedSlot);
}

void FilterDoc::UpdateCropAspect()
{
    // Without a source there is no output to lock to.
    const double aspect = m_image.IsOk() ? GetCropAspect(GetSizeSource()) : -1.0;
    ImageTransform& transform = m_image.GetTransform();
    if (aspect == transform.GetAspect())
        return;
    transform.SetAspect(aspect);
    m_image.ResetLineCache();
}

knCommandProcessor* FilterDoc::GetImageCommandProcessor()
{
    if (!GetCommandProcessor())
        SetCommandProcessor(OnCreateCommandProcessor());
    return wxDynamicCast(GetCommandProcessor(), knCommandProcessor);
}

bool FilterDoc::SubmitCommand(int kind, wxView* view, const ImageRect& rect)
{
    knCommandProcessor* processor = GetImageCommandProcessor();
    if (!processor)
        return false;
    const bool undoable = kind != kCommandResetImage && kind != kCommandReloadImage;
    if (!undoable) {
        // Neither the command nor anything before it can be undone.
        processor->ClearCommands();
        processor->SetMenuStrings();
    }
    // A command that cannot be undone is not stored: stored, it would stand
    // as the current command and the Undo item would offer "Can't Undo"
    // instead of reading "Undo", disabled.
    return processor->Submit(new amFilterCommand(kind, this, view, rect), undoable);
}

bool FilterDoc::FlipHorizontal(wxView* view)
{
    return SubmitCommand(kCommandFlipHorizontal, view, ImageRect());
}

bool FilterDoc::FlipVertical(wxView* view)
{
    return SubmitCommand(kCommandFlipVertical, view, ImageRect());
}

bool FilterDoc::RotateLeft(wxView* view)
{
    return SubmitCommand(kCommandRotateLeft, view, ImageRect());
}

bool FilterDoc::RotateRight(wxView* view)
{
    return SubmitCommand(kCommandRotateRight, view, ImageRect());
}

bool FilterDoc::Crop(const ImageRect& rect, bool keepScale)
{
    return SubmitCommand(keepScale ? kCommandCrop : kCommandCropExtend, nullptr, rect);
}

bool FilterDoc::ResetImage()
{
    return SubmitCommand(kCommandResetImage, nullptr, ImageRect());
}

bool FilterDoc::ReloadImage()
{
    return SubmitCommand(kCommandReloadImage, nullptr, ImageRect());
}

void ResampleJobMain::SetWidth(int unit, double value)
{
    FilterDoc::SetWidth(unit, value);
    if (unit != kUnitNone)
        SetUnit(kSlotPixelHeight, unit);
}

void ResampleJobMain::SetHeight(int unit, double value)
{
    FilterDoc::SetHeight(unit, value);
    if (unit != kUnitNone)
        SetUnit(kSlotPixelWidth, unit);
}

void ResampleJobMain::SetPrintWidth(int unit, double value)
{
    FilterDoc::SetPrintWidth(unit, value);
    if (unit != kUnitNone)
        SetUnit(kSlotPrintHeight, unit);
}

void ResampleJobMain::SetPrintHeight(int unit, double value)
{
    FilterDoc::SetPrintHeight(unit, value);
    if (unit != kUnitNone)
        SetUnit(kSlotPrintWidth, unit);
}
