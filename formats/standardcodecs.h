// The codecs of the application, registered in its order: the order decides
// which codec claims a file first and how the file dialogs list the
// formats.
#pragma once

// The file formats: camera RAW, TIFF, PNG, JPEG, BMP, TGA, GIF.
void RegisterFileCodecs();
// The file formats, then the hidden in-memory codec (found by its
// extension only, never chosen by an output name).
void RegisterStandardCodecs();
