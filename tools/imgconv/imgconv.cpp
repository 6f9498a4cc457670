// imgconv IN OUT: converts an image file through the codec layer. The
// input's format is found from its content, the output's from its
// extension. Exits 0 on success, 1 on a failure (with the reason on
// standard error), 2 on wrong arguments. Options after IN and OUT, and
// --methods and --help, go to the resizing front (resizeoptions.h).
#include <cstdio>

#include <wx/init.h>

#include "formats/codecmessages.h"
#include "formats/codecregistry.h"
#include "tools/imgconv/imageconverter.h"
#include "tools/imgconv/registercodecs.h"
#include "tools/imgconv/resizeoptions.h"

namespace {

// Nobody is there to answer: the question is shown and declined.
bool DeclineRetry(const char* text)
{
    std::fprintf(stderr, "imgconv: %s no\n", BuildRetryQuestion(text).utf8_str().data());
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (WantsResizeFront(argc, argv))
        return RunResizeFront(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: imgconv IN OUT\n");
        return 2;
    }
    wxInitializer toolkit(argc, argv);
    if (!toolkit.IsOk()) {
        std::fprintf(stderr, "imgconv: cannot start the toolkit\n");
        return 1;
    }

    SetCodecRetryCallback(&DeclineRetry);
    RegisterAllCodecs();
    string message;
    const bool converted = ConvertImageFile(argv[1], argv[2], message);
    ShutdownCodecs();
    if (!converted) {
        // Texts hold file names: always printed as data.
        std::fprintf(stderr, "imgconv: %s\n", message.c_str());
        return 1;
    }
    return 0;
}
