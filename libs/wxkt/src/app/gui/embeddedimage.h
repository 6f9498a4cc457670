// Images built into the program. A record is a 32-bit length, least
// significant byte first, followed by that many bytes of an image file;
// wxkt_embed_image() of libs/wxkt/cmake/embedimage.cmake makes one from a
// file at build time.
#pragma once

#include <cstddef>
#include <cstdint>

#include <wx/image.h>

// The record's bytes read as an image of the type; an invalid image when
// they do not decode.
wxImage LoadEmbeddedImage(const unsigned char* record, wxBitmapType type = wxBITMAP_TYPE_PNG);
uint32_t GetEmbeddedImageSize(const unsigned char* record);
