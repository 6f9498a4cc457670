// The picture of the crop window with the crop area on it: the picture,
// fitted into the control (enlarged by a whole factor when it is small), on
// a checkerboard; outside the crop area it is faded half-way into the
// checkerboard. The user drags the area or one of its eight handles
// (SelectionRect); the area keeps its locked proportions.
//
// Each frame is composed in memory from two backgrounds of the control's
// size, the bright one and the faded one, which are made again only when
// the size changes. The drawing steps are free functions so that tests can
// check the pixels without a window.
#pragma once

#include <memory>

#include <wx/window.h>

#include "app/cropselection.h"
#include "foundation/geometry.h"
#include "foundation/pixelformat.h"

class CropImageProvider;
class QelImage;

// The format of the canvas and the two backgrounds.
constexpr int kCropCanvasFormat = kPixelFormatRgb32;
// Checkerboard: squares of 8 x 8 pixels in two greys; 32-bit images grow
// darker downwards by up to this much per colour channel.
constexpr int kCheckerSquareBit = 3;
constexpr uint32_t kCheckerLightRgb = 0xF0F0F0;
constexpr uint32_t kCheckerDarkRgb = 0xB8B8B8;
constexpr int kCheckerDarkening = 48;
// The selection frame.
constexpr uint32_t kCropFrameWhite = 0xFFFFFFFF;
constexpr uint32_t kCropFrameBlack = 0xFF000000;
constexpr int kCropDashStart = 2;
constexpr int kCropDashLength = 4;
constexpr int kCropDashPeriod = 10;
constexpr int kCropHandleInner = 7;
constexpr int kCropHandleOuter = 9;
// Half-and-half mixing of the faded part.
constexpr unsigned kCropFadeWeight = 128;

// Where the picture lies in a client area: fitted keeping its proportions
// and never enlarged by the fit; a picture smaller than the area in both
// directions is enlarged by the largest of 4, 3 and 2 that keeps it
// strictly smaller in both; centred (integer halves).
IntRect ComputeCropPictureRect(int pictureWidth, int pictureHeight, int clientWidth, int clientHeight);

// The checkerboard over the whole image.
void FillCheckerboard(QelImage& image);
// Inside the rectangle, every pixel of the faded image becomes the mix of
// its own and the bright image's pixel.
void FadeInto(const QelImage& bright, QelImage& faded, const IntRect& rect);
// The selection in pixels rounded to whole pixels (left, top, width,
// height).
IntRect RoundCropRect(const DoubleRect& pixels);
// The canvas from the faded background, with the selection taken from the
// bright one.
void ComposeCropCanvas(const QelImage& bright, const QelImage& faded, const IntRect& selection, QelImage& canvas);
// The white outline with black dashes and the eight handles.
void DrawSelectionFrame(QelImage& canvas, int left, int top, int width, int height, int middleX, int middleY);

// The locked proportions of a selection in pixels of the picture: (picture
// width / height) x (selection width / height); -1 when either ratio is
// undefined.
double ComputeLockedPixelAspect(int pictureWidth, int pictureHeight, const DoubleRect& selection);

class CropControl : public wxWindow {
public:
    CropControl(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& position = wxDefaultPosition,
                const wxSize& size = wxDefaultSize);
    ~CropControl() override;

    // The picture (not owned) and its size.
    void SetImageProvider(CropImageProvider* provider);
    // The selection in fractions, and the proportions it locks.
    void SetSelection(const DoubleRect& selection);
    const DoubleRect& GetSelection() const { return m_selection.GetSelection(); }
    void Maximize();

    SelectionRect& GetSelectionRect() { return m_selection; }
    const IntRect& GetPictureRect() const { return m_pictureRect; }
    double GetLockedAspect() const { return m_lockedAspect; }
    bool IsMouseCaptured() const { return m_bCaptured; }
    // The frame as it is painted; null before the first drawing.
    const QelImage* GetCanvas() const { return m_canvas.get(); }

    // Draws the frame into the device context.
    void Draw(wxDC& dc);

private:
    void PrepareBackground(int width, int height);
    void EndCapture();

    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnEraseBackground(wxEraseEvent&) {}
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    SelectionRect m_selection;
    int m_pictureWidth = 0;
    int m_pictureHeight = 0;
    std::unique_ptr<QelImage> m_bright;
    std::unique_ptr<QelImage> m_faded;
    std::unique_ptr<QelImage> m_canvas;
    IntRect m_pictureRect;
    double m_lockedAspect = -1;
    CropImageProvider* m_provider = nullptr;
    bool m_bCaptured = false;

    wxDECLARE_EVENT_TABLE();
};
