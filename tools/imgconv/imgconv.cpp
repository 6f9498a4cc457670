// imgconv IN OUT [options]: converts an image file through the codec layer,
// or with document options resizes it through the job that saves
// documents. The input's format is found from its content, the output's
// from its extension. Exits 0 on success, 1 on a failure (with the reason
// on standard error), 2 on wrong arguments; --help lists the options and
// formats. Every message starts with "imgconv:" and names the file it is
// about. Options, --methods and --help go to the resizing front
// (resizeoptions.h).
#include <cstdio>

#include <wx/init.h>

#include "formats/codecmessages.h"
#include "formats/codecregistry.h"
#include "formats/standardcodecs.h"
#include "tools/imgconv/imageconverter.h"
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
    wxInitializer toolkit(argc, argv);
    if (!toolkit.IsOk()) {
        std::fprintf(stderr, "imgconv: cannot start the toolkit\n");
        return kExitFailed;
    }

    SetCodecRetryCallback(&DeclineRetry);
    RegisterStandardCodecs();
    string message;
    QelStringList warnings;
    const bool converted = ConvertImageFile(argv[1], argv[2], message, &warnings);
    ShutdownCodecs();
    // Texts hold file names: always printed as data.
    for (uint64_t i = 0; i < warnings.Count(); ++i)
        std::fprintf(stderr, "imgconv: warning: %s\n", warnings[i].c_str());
    if (!converted) {
        std::fprintf(stderr, "imgconv: %s\n", message.c_str());
        return kExitFailed;
    }
    return kExitDone;
}
