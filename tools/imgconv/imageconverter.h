// Converts one image file into another through the codec layer, the way the
// application saves: the reader is found by the input's content, the writer
// by the output's extension, rows are converted to the writer's closest
// pixel format, and the ICC profile and metadata travel in the writer's copy
// of the image description. The output is written to a new file named as
// the output followed by ".part" (a free name beside it when that one is
// taken) and renamed over the output at the end in one step; after a
// failure the part file is removed and an existing output stays as it was.
#pragma once

#include "foundation/qelstring.h"

// False with the reason in `message`, one line that names the file and the
// reason: "cannot read 'IN': ...", "cannot write 'OUT': ..." (the output's
// name, never the part file's), or "'IN' is not a supported image". The
// codecs' warnings while converting go to `warnings` when given, one line
// each ("'FILE': text"), each once, in the order they came.
bool ConvertImageFile(const char* inputPath, const char* outputPath, string& message,
                      QelStringList* warnings = nullptr);

// The text after the last dot of the path's last part, or "".
string OutputExtension(const char* path);

// The part of "imgconv --help" that lists the formats the registered codecs
// read and those they write, each with its extensions.
string BuildFormatsText();
