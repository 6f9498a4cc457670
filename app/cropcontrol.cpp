/*
 * Draws a picture with a movable crop area and turns mouse input into changes of that area. Draw
 * remakes the two backgrounds when they are missing or do not fit the client size, lays the
 * selected part of the bright one over the faded one, adds the frame and copies the canvas to the
 * device context. The selection is held in fractions and becomes pixels through the picture
 * rectangle that PrepareBackground hands to it. The provider has to be set before the selection,
 * because the locked proportions are computed from the picture's size.
 */
#include "app/cropcontrol.h"

#include <algorithm>
#include <cmath>

#include <wx/dcclient.h>

#include "app/cropwindow.h"
#include "foundation/blitflags.h"
#include "foundation/qelimage.h"
#include "foundation/units.h"
#include "libs/guicontrols/qelimagedraw.h"

namespace {

// The enlargement factors tried for a small picture, largest first.
constexpr int kEnlargementFactors[] = {4, 3, 2};
// A selection side this close to 0 has no ratio.
constexpr double kSideEpsilon = 1e-9;
constexpr int kChannelShiftRed = 16;
constexpr int kChannelShiftGreen = 8;
constexpr uint32_t kChannelMask = 0xFF;
constexpr uint32_t kOpaque = 0xFF000000;
constexpr int kBitsPer24 = 24;
constexpr int kBitsPer32 = 32;
constexpr int kBitsPerByteChannel = 8;

int RoundHalf(double value)
{
    // Floor after adding a half rounds halves upwards on both sides of zero: 2.5 gives 3 and -2.5
    // gives -2. A plain cast would cut towards zero instead.
    return static_cast<int>(std::floor(value + 0.5));
}

uint32_t Darken(uint32_t rgb, int amount)
{
    auto channel = [&](int shift) {
        // Cut at 0, since a negative value would wrap and spill into the higher channels. The
        // alpha byte is not carried over, so the caller adds it.
        const int value = static_cast<int>((rgb >> shift) & kChannelMask) - amount;
        return static_cast<uint32_t>(std::max(value, 0)) << shift;
    };
    return channel(kChannelShiftRed) | channel(kChannelShiftGreen) | channel(0);
}

} // namespace

IntRect ComputeCropPictureRect(int pictureWidth, int pictureHeight, int clientWidth, int clientHeight)
{
    int width = pictureWidth;
    int height = pictureHeight;
    FitKeepAspectInt(width, height, clientWidth, clientHeight, true);
    if (width < clientWidth && height < clientHeight) {
        for (int factor : kEnlargementFactors) {
            // The 64-bit products cannot overflow. A 100 x 50 picture in a 450 x 300 area takes
            // factor 4 (400 < 450, 200 < 300) and lies at (25, 50) as 400 x 200. In an area 400
            // wide, 400 is not strictly smaller, so factor 3 is used.
            if (static_cast<int64_t>(width) * factor < clientWidth &&
                static_cast<int64_t>(height) * factor < clientHeight) {
                width *= factor;
                height *= factor;
                break;
            }
        }
    }
    return IntRect((clientWidth - width) / 2, (clientHeight - height) / 2, width, height);
}

void FillCheckerboard(QelImage& image)
{
    const int width = image.GetWidth();
    const bool darken = image.GetFormat().GetBitsPerPixel() == kBitsPer32 && width > 0;
    for (int y = 0; y < image.GetHeight(); ++y) {
        // The darkening follows the row in relation to the width: in an image 480 wide, row 100
        // gives 48 * 100 / 480 = 10, so the light grey 240 becomes 230.
        const int amount = darken ? kCheckerDarkening * y / width : 0;
        const uint32_t light = kOpaque | Darken(kCheckerLightRgb, amount);
        const uint32_t dark = kOpaque | Darken(kCheckerDarkRgb, amount);
        const int rowBit = (y >> kCheckerSquareBit) & 1;
        // Equal bits give a dark square: (0, 0) is dark, (8, 0) and (0, 8) are light, and (8, 8)
        // is dark again.
        for (int x = 0; x < width; ++x)
            image.SetPixelArgb(x, y, ((x >> kCheckerSquareBit) & 1) != rowBit ? light : dark);
    }
}

void FadeInto(const QelImage& bright, QelImage& faded, const IntRect& rect)
{
    IntRect r = rect;
    // Clipped to both images, as the loops below write through raw pointers without a check of
    // their own.
    r.Intersect(IntRect(0, 0, std::min(bright.GetWidth(), faded.GetWidth()),
                        std::min(bright.GetHeight(), faded.GetHeight())));
    if (r.width <= 0 || r.height <= 0)
        return;
    const PixelFormat& format = faded.GetFormat();
    const bool sameFormat = bright.GetFormat() == format;
    const int bits = format.GetBitsPerPixel();
    for (int y = r.y; y < r.y + r.height; ++y) {
        // Three bytes a pixel, each averaged and rounded down: 200 and 101 give 150.
        if (sameFormat && bits == kBitsPer24) {
            const uint8_t* from = bright.GetPixels() + static_cast<int64_t>(y) * bright.GetBytesPerRow() + r.x * 3;
            uint8_t* to = faded.GetPixels() + static_cast<int64_t>(y) * faded.GetBytesPerRow() + r.x * 3;
            for (int i = 0; i < r.width * 3; ++i)
                to[i] = static_cast<uint8_t>((from[i] + to[i]) >> 1);
        } else if (sameFormat && bits == kBitsPer32 && format.GetBitsPerChannel() == kBitsPerByteChannel) {
            const auto* from = reinterpret_cast<const uint32_t*>(bright.GetPixels() +
                                                                 static_cast<int64_t>(y) * bright.GetBytesPerRow()) +
                               r.x;
            auto* to = reinterpret_cast<uint32_t*>(faded.GetPixels() + static_cast<int64_t>(y) * faded.GetBytesPerRow()) +
                       r.x;
            for (int i = 0; i < r.width; ++i)
                to[i] = BlendArgb(to[i], from[i], kCropFadeWeight);
        } else {
            // Other or differing formats go through ARGB values, because their bytes cannot be
            // mixed directly.
            for (int x = r.x; x < r.x + r.width; ++x)
                faded.SetPixelArgb(x, y, BlendArgb(faded.GetPixelArgb(x, y), bright.GetPixelArgb(x, y), kCropFadeWeight));
        }
    }
}

IntRect RoundCropRect(const DoubleRect& p)
{
    const int left = RoundHalf(p.x);
    const int top = RoundHalf(p.y);
    // The edges are rounded, not the size, so each edge depends on its own position alone. With x
    // 10.4 and width 5.2 the edges are 10 and 16 and the width is 6, where rounding 5.2 by itself
    // would give 5.
    const int right = RoundHalf(p.x + p.width);
    const int bottom = RoundHalf(p.y + p.height);
    return IntRect(left, top, right - left, bottom - top);
}

void ComposeCropCanvas(const QelImage& bright, const QelImage& faded, const IntRect& selection, QelImage& canvas)
{
    faded.BlitTo(canvas, 0, 0);
    if (selection.width > 0 && selection.height > 0)
        bright.BlitRect(selection, canvas, selection.x, selection.y, 0);
}

void DrawSelectionFrame(QelImage& canvas, int left, int top, int width, int height, int middleX, int middleY)
{
    const int right = left + width - 1;
    const int bottom = top + height - 1;
    canvas.DrawRect(left, top, width, height, kCropFrameWhite, 0);
    // With left 0 and width 100 the dashes start at 2, 12 and so on up to 92. One that would pass
    // the far edge is cut there.
    for (int x = left + kCropDashStart; x <= right; x += kCropDashPeriod) {
        const int end = std::min(x + kCropDashLength, right);
        canvas.DrawHLine(x, end, top, kCropFrameBlack, 0);
        canvas.DrawHLine(x, end, bottom, kCropFrameBlack, 0);
    }
    for (int y = top + kCropDashStart; y <= bottom; y += kCropDashPeriod) {
        const int end = std::min(y + kCropDashLength, bottom);
        canvas.DrawVLine(left, y, end, kCropFrameBlack, 0);
        canvas.DrawVLine(right, y, end, kCropFrameBlack, 0);
    }
    const IntPoint handles[] = {{left, top},       {right, top},      {left, bottom},    {right, bottom},
                                {middleX, top},    {middleX, bottom}, {left, middleY},   {right, middleY}};
    // Both sizes are odd, so the halves 3 and 4 centre the squares on the point, and the black 9 x
    // 9 outline lies one pixel outside the white 7 x 7 one.
    const int inner = kCropHandleInner / 2;
    const int outer = kCropHandleOuter / 2;
    for (const IntPoint& h : handles) {
        canvas.DrawRect(h.x - inner, h.y - inner, kCropHandleInner, kCropHandleInner, kCropFrameWhite, 0);
        canvas.DrawRect(h.x - outer, h.y - outer, kCropHandleOuter, kCropHandleOuter, kCropFrameBlack, 0);
    }
}

double ComputeLockedPixelAspect(int pictureWidth, int pictureHeight, const DoubleRect& selection)
{
    const double pictureRatio = pictureHeight != 0 ? static_cast<double>(pictureWidth) / pictureHeight : -1;
    const bool flat = std::fabs(selection.width) < kSideEpsilon || std::fabs(selection.height) < kSideEpsilon;
    const double selectionRatio = flat ? -1 : selection.width / selection.height;
    // The selection is in fractions of the picture, hence the product: a 400 x 200 picture with a
    // selection of 0.25 x 0.5 gives 2 * 0.5 = 1, a square of 100 x 100 pixels.
    return pictureRatio > 0 && selectionRatio > 0 ? pictureRatio * selectionRatio : -1;
}

// ---- CropControl ----

wxBEGIN_EVENT_TABLE(CropControl, wxWindow)
    EVT_LEFT_DOWN(CropControl::OnLeftDown)
    EVT_LEFT_UP(CropControl::OnLeftUp)
    EVT_MOTION(CropControl::OnMotion)
    EVT_PAINT(CropControl::OnPaint)
    EVT_SIZE(CropControl::OnSize)
    EVT_ERASE_BACKGROUND(CropControl::OnEraseBackground)
    EVT_MOUSE_CAPTURE_LOST(CropControl::OnCaptureLost)
wxEND_EVENT_TABLE()

CropControl::CropControl(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
    : wxWindow(parent, id, position, size, wxBORDER_NONE, "panel"),
      m_canvas(std::make_unique<QelImage>(PixelFormat(kCropCanvasFormat)))
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
}

CropControl::~CropControl()
{
    // The toolkit requires a window to give up the mouse capture before it is destroyed.
    EndCapture();
}

void CropControl::SetImageProvider(CropImageProvider* provider)
{
    m_provider = provider;
    m_pictureWidth = 0;
    m_pictureHeight = 0;
    if (provider)
        provider->GetSize(m_pictureWidth, m_pictureHeight);
    // The backgrounds show the old picture.
    m_bright.reset();
    m_faded.reset();
    Refresh(false);
}

void CropControl::SetSelection(const DoubleRect& selection)
{
    m_selection.SetSelection(selection);
    m_lockedAspect = ComputeLockedPixelAspect(m_pictureWidth, m_pictureHeight, selection);
    // Before the first drawing there is no picture rectangle; PrepareBackground then passes the
    // proportions on.
    if (m_selection.HasImageRect())
        m_selection.SetImageRect(m_lockedAspect, m_pictureRect, m_pictureWidth, m_pictureHeight);
    Refresh(false);
}

void CropControl::Maximize()
{
    const DoubleRect& s = m_selection.GetSelection();
    m_selection.Maximize(s.x + s.width / 2, s.y + s.height / 2);
    Refresh(false);
}

// Uses m_provider without a test, so it may only be called once a provider is known to be set, as
// Draw makes sure.
void CropControl::PrepareBackground(int width, int height)
{
    if (!m_bright)
        m_bright = std::make_unique<QelImage>(PixelFormat(kCropCanvasFormat));
    if (!m_faded)
        m_faded = std::make_unique<QelImage>(PixelFormat(kCropCanvasFormat));
    m_bright->SetSize(width, height);
    m_faded->SetSize(width, height);
    FillCheckerboard(*m_bright);
    m_pictureRect = ComputeCropPictureRect(m_pictureWidth, m_pictureHeight, width, height);
    // The faded picture mixes with the plain checkerboard.
    m_bright->BlitTo(*m_faded, 0, 0);
    // An empty picture leaves the plain checkerboard in both backgrounds.
    if (m_pictureRect.width > 0 && m_pictureRect.height > 0) {
        m_provider->DrawImage(*m_bright, m_pictureRect.x, m_pictureRect.y, m_pictureRect.width,
                              m_pictureRect.height);
        FadeInto(*m_bright, *m_faded, m_pictureRect);
    }
    m_selection.SetImageRect(m_lockedAspect, m_pictureRect, m_pictureWidth, m_pictureHeight);
}

void CropControl::Draw(wxDC& dc)
{
    if (!m_provider)
        return;
    const wxSize client = GetClientSize();
    if (client.x <= 0 || client.y <= 0)
        return;
    m_canvas->SetSize(client.x, client.y);
    // The faded background is not measured, since it is created and sized together with the bright
    // one.
    if (!m_bright || !m_faded || m_bright->GetWidth() != client.x || m_bright->GetHeight() != client.y)
        PrepareBackground(client.x, client.y);
    const DoubleRect pixels = m_selection.GetPixelRect();
    const IntRect selection = RoundCropRect(pixels);
    ComposeCropCanvas(*m_bright, *m_faded, selection, *m_canvas);
    DrawSelectionFrame(*m_canvas, selection.x, selection.y, selection.width, selection.height,
                       RoundHalf(pixels.x + pixels.width / 2), RoundHalf(pixels.y + pixels.height / 2));
    DrawQelImage(*m_canvas, dc, 0, 0);
}

void CropControl::EndCapture()
{
    // ReleaseMouse may only be called by the window that holds the capture, and the flag alone
    // does not prove that it still does.
    if (m_bCaptured && HasCapture())
        ReleaseMouse();
    m_bCaptured = false;
}

void CropControl::OnLeftDown(wxMouseEvent& event)
{
    m_selection.BeginDrag(event.GetX(), event.GetY());
    // A second press while the mouse is held would capture it twice.
    if (!m_bCaptured) {
        CaptureMouse();
        m_bCaptured = true;
    }
}

void CropControl::OnLeftUp(wxMouseEvent& event)
{
    m_selection.EndDrag();
    EndCapture();
    event.Skip();
}

void CropControl::OnMotion(wxMouseEvent& event)
{
    if (m_bCaptured)
        m_selection.Drag(event.GetX(), event.GetY());
    // GetCursorKind returns an index into this table, so the order and number of entries must
    // match its kinds. It is asked after the drag step, so the cursor fits the moved area.
    static const wxStockCursor kCursors[] = {wxCURSOR_ARROW, wxCURSOR_SIZEWE, wxCURSOR_SIZENS,
                                             wxCURSOR_SIZENESW, wxCURSOR_SIZENWSE, wxCURSOR_SIZING};
    SetCursor(wxCursor(kCursors[m_selection.GetCursorKind(event.GetX(), event.GetY())]));
    if (m_bCaptured && m_selection.IsDragging())
        Refresh(false);
}

void CropControl::OnPaint(wxPaintEvent&)
{
    // The paint context must be created even when Draw returns at once, because it is what marks
    // the window as painted.
    wxPaintDC dc(this);
    Draw(dc);
}

void CropControl::OnSize(wxSizeEvent& event)
{
    // GTK draws only while painting: the paint that follows shows the new
    // size.
    Refresh(false);
    event.Skip();
}

void CropControl::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // Ends the drag as a release would; the toolkit has taken the capture.
    m_selection.EndDrag();
    m_bCaptured = false;
}
