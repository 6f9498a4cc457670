// The picture that the crop window shows and lets the user crop: its size
// in pixels, and the whole picture drawn scaled into a rectangle of the
// window's image. The new-size panel implements it over a document.
#pragma once

class QelImage;

class CropImageProvider {
public:
    virtual ~CropImageProvider() = default;
    virtual void GetSize(int& width, int& height) const = 0;
    virtual void DrawImage(QelImage& target, int x, int y, int width, int height) = 0;
};
