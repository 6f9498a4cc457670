// Image commands: how each one changes the transform, the navigator
// selection and the size settings in either direction, and the Undo and
// Redo texts of the command processor.
//
// The view is the source mirrored first and then turned clockwise by k
// quarter turns; a change of the view is a change of those two, so a flip
// of the view of an image turned an odd number of times turns it by two
// more quarter turns as well.
#include "common/imagecommands.h"

#include <wx/docview.h>
#include <wx/menu.h>

#include "common/docselection.h"
#include "common/filterdoc.h"
#include "common/filterregistry.h"
#include "common/updateviewhint.h"
#include "foundation/translate.h"
#include "foundation/units.h"

wxIMPLEMENT_DYNAMIC_CLASS(knCommandProcessor, wxCommandProcessor);

namespace {

RenderStopQuery g_renderStopQuery = nullptr;

constexpr int kQuarterTurns = 4;

bool IsUndoableKind(int kind)
{
    return kind != kCommandResetImage && kind != kCommandReloadImage;
}

// The name as the Undo and Redo items show it.
wxString DisplayName(const wxCommand& command)
{
    const wxString name = command.GetName();
    return TranslateText(name.empty() ? wxString("Unnamed command") : name);
}

} // namespace

const char* GetFilterCommandName(int kind)
{
    switch (kind) {
    case kCommandCrop:
        return "Crop";
    case kCommandCropExtend:
        return "Crop-Extend";
    case kCommandFlipHorizontal:
        return "Flip Horizontal";
    case kCommandFlipVertical:
        return "Flip Vertical";
    case kCommandRotateLeft:
        return "Rotate Left";
    case kCommandRotateRight:
        return "Rotate Right";
    case kCommandResetImage:
        return "Reset Image";
    case kCommandReloadImage:
        return "Reload Image";
    default:
        return "";
    }
}

void SetRenderStopQuery(RenderStopQuery query)
{
    g_renderStopQuery = query;
}

bool IsRenderStopping()
{
    return g_renderStopQuery && g_renderStopQuery();
}

amFilterCommand::amFilterCommand(int kind, FilterDoc* document, wxView* view, const ImageRect& rect)
    : wxCommand(IsUndoableKind(kind), GetFilterCommandName(kind)), m_kind(kind), m_document(document),
      m_rect(rect), m_view(view)
{
}

bool amFilterCommand::Do()
{
    return Apply(false);
}

bool amFilterCommand::Undo()
{
    return Apply(true);
}

void amFilterCommand::TransformSelection(int quarterTurns, bool mirrored)
{
    const ImageRect& selection = m_document->GetSelectionRect();
    if (!selection.IsDefined())
        return;
    const CropSize size = m_document->GetSourceImage()->GetCroppedSize();
    m_document->SetSelectionRect(selection.Transform(size.width, size.height, quarterTurns, mirrored));
}

void amFilterCommand::CropTo(const ImageRect& relative, bool keepScale)
{
    DocumentImage* image = m_document->GetSourceImage();
    const CropSize before = image->GetCroppedSize();
    image->GetTransform().SetRelativeCrop(relative);
    m_document->SetSelectionRect(ImageRect());
    if (!keepScale)
        return;
    // The absolute widths and heights follow the crop, so that the output
    // keeps its scale; the ratios in double, as a float ratio can push an
    // exact size (6000 x 1000 / 3000) over the next whole pixel. The
    // resolution slots stay: with a print size beside them they would
    // change the scale a second time.
    const CropSize after = image->GetCroppedSize();
    const double ratioX = before.width > 0 ? static_cast<double>(after.width) / before.width : 1.0;
    const double ratioY = before.height > 0 ? static_cast<double>(after.height) / before.height : 1.0;
    for (int slot = kSlotPixelWidth; slot <= kSlotPrintHeight; ++slot) {
        if (!m_document->IsSet(slot) || !IsAbsoluteUnit(UnitFromNumber(m_document->GetUnit(slot))))
            continue;
        const double ratio = IsHorizontalSlot(static_cast<SizeSlot>(slot)) ? ratioX : ratioY;
        m_document->SetValue(slot, kUnitNone, m_document->GetValue(slot) * ratio);
    }
}

bool amFilterCommand::Apply(bool undo)
{
    if (!m_document || IsRenderStopping())
        return false;
    if (undo && !IsUndoableKind(m_kind))
        return false;

    amFilterDocSelection* owner = m_document->GetOwner();
    if (owner) {
        if (wxView* first = owner->GetFirstView()) {
            amUpdateViewHint before(kHintBeforeImageCommand, nullptr);
            first->OnUpdate(nullptr, &before);
        }
    }

    amUpdateViewHint hint(kHintPreviewOutdated, nullptr);
    DocumentImage* image = m_document->GetSourceImage();
    ImageTransform& transform = image->GetTransform();
    const int turns = transform.GetQuarterTurns();
    const bool keepScale = m_kind == kCommandCrop;

    switch (m_kind) {
    case kCommandCrop:
    case kCommandCropExtend:
        if (!undo) {
            m_undoRect = transform.GetAspectCropRelative();
            // From the view back to the unturned, unmirrored crop.
            const CropSize view = image->GetCroppedSize();
            ImageRect inCrop = m_rect.Transform(view.width, view.height, (kQuarterTurns - turns) % kQuarterTurns,
                                                transform.IsFlipped());
            if (inCrop.IsPixels()) {
                const double width = turns % 2 ? view.height : view.width;
                const double height = turns % 2 ? view.width : view.height;
                inCrop = ImageRect(DoubleRect(width > 0 ? inCrop.x / width : 0, height > 0 ? inCrop.y / height : 0,
                                              width > 0 ? inCrop.width / width : 1,
                                              height > 0 ? inCrop.height / height : 1));
            }
            const ImageRect& saved = m_undoRect;
            const ImageRect inSource(DoubleRect(static_cast<double>(inCrop.x) * saved.width + saved.x,
                                                static_cast<double>(inCrop.y) * saved.height + saved.y,
                                                static_cast<double>(inCrop.width) * saved.width,
                                                static_cast<double>(inCrop.height) * saved.height));
            transform.SetSelection(DoubleRect(0, 0, 1, 1));
            transform.SetAspect(-1);
            CropTo(inSource, keepScale);
        } else {
            CropTo(m_undoRect, keepScale);
        }
        m_document->UpdateCropAspect();
        break;

    case kCommandFlipHorizontal:
    case kCommandFlipVertical: {
        // The same in both directions: a mirror of the view (m = 0) or of
        // the view turned upside down (m = 2).
        const int m = m_kind == kCommandFlipHorizontal ? 0 : 2;
        TransformSelection(m, true);
        transform.Rotate(turns % 2 ? 2 - m : m, true);
        break;
    }

    case kCommandRotateLeft:
    case kCommandRotateRight: {
        int q = m_kind == kCommandRotateLeft ? 3 : 1;
        if (undo)
            q = kQuarterTurns - q;
        TransformSelection(q, false);
        m_document->SwapWidthHeight();
        transform.Rotate(q, false);
        m_document->UpdateCropAspect();
        break;
    }

    case kCommandResetImage:
        TransformSelection((kQuarterTurns - turns) % kQuarterTurns, transform.IsFlipped());
        transform.Reset();
        transform.ResetToSize(static_cast<uint32_t>(image->GetWidth()), static_cast<uint32_t>(image->GetHeight()));
        m_document->Clear();
        break;

    case kCommandReloadImage:
        m_document->SetSelectionRect(ImageRect());
        transform.Reset();
        m_document->Clear();
        if (m_document->ReloadSourceInfo())
            image->ReloadIntoCache();
        // Rows computed from the old pixels must not come back.
        ClearPreviewCache();
        hint.AddCode(kHintSourceReloaded);
        hint.SetDocument(m_document);
        break;

    default:
        return false;
    }

    image->ResetLineCache();
    m_document->Modify(true);

    const bool flip = m_kind == kCommandFlipHorizontal || m_kind == kCommandFlipVertical;
    if (flip && m_view) {
        // Only the navigator that flipped its view needs to know.
        hint.AddCode(kHintImageChanged);
        m_view->OnUpdate(nullptr, &hint);
    } else {
        hint.AddCode(kHintImageChanged | kHintSizeChanged);
        if (owner)
            owner->UpdateAllViews(nullptr, &hint);
    }
    return true;
}

knCommandProcessor::knCommandProcessor(int maxCommands) : wxCommandProcessor(maxCommands) {}

void knCommandProcessor::SetMenuStrings()
{
    wxMenu* menu = GetEditMenu();
    if (!menu)
        return;
    if (menu->FindItem(wxID_UNDO)) {
        menu->SetLabel(wxID_UNDO, GetUndoMenuText());
        menu->Enable(wxID_UNDO, CanUndo());
    }
    if (menu->FindItem(wxID_REDO)) {
        menu->SetLabel(wxID_REDO, GetRedoMenuText());
        menu->Enable(wxID_REDO, CanRedo());
    }
}

wxString knCommandProcessor::GetUndoMenuText() const
{
    const wxCommand* command = GetCurrentCommand();
    wxString text;
    if (!command)
        text = TranslateText("Undo");
    else if (command->CanUndo())
        text = FormatTranslated(TranslateText("Undo %s"), DisplayName(*command));
    else
        text = FormatTranslated(TranslateText("Can't Undo %s"), DisplayName(*command));
    return text + GetUndoAccelerator();
}

wxString knCommandProcessor::GetRedoMenuText() const
{
    wxList::compatibility_iterator next =
        m_currentCommand ? m_currentCommand->GetNext() : m_commands.GetFirst();
    const wxCommand* command = next ? static_cast<const wxCommand*>(next->GetData()) : nullptr;
    const wxString text =
        command ? FormatTranslated(TranslateText("Redo %s"), DisplayName(*command)) : TranslateText("Redo");
    return text + GetRedoAccelerator();
}
