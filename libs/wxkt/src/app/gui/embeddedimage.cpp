#include "libs/wxkt/src/app/gui/embeddedimage.h"

#include <wx/log.h>
#include <wx/mstream.h>

uint32_t GetEmbeddedImageSize(const unsigned char* record)
{
    if (!record)
        return 0;
    return static_cast<uint32_t>(record[0]) | static_cast<uint32_t>(record[1]) << 8 |
           static_cast<uint32_t>(record[2]) << 16 | static_cast<uint32_t>(record[3]) << 24;
}

wxImage LoadEmbeddedImage(const unsigned char* record, wxBitmapType type)
{
    const uint32_t size = GetEmbeddedImageSize(record);
    if (size == 0)
        return wxImage();
    wxMemoryInputStream stream(record + 4, size);
    wxImage image;
    // Built-in data that does not decode is a fault of the build, which a
    // message box could not help the user with.
    wxLogNull quiet;
    if (!image.LoadFile(stream, type))
        return wxImage();
    return image;
}
