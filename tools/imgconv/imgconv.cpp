// imgconv IN OUT: converts an image file through the codec layer. The
// input's format is found from its content, the output's from its
// extension. Exits 0 on success, 1 on a failure (with the reason on
// standard error), 2 on wrong arguments; --help lists the formats.
// Every message starts with "imgconv:" and names the file it is about.
#include <cstdio>
#include <cstring>

#include <wx/init.h>

#include "formats/codecmessages.h"
#include "formats/codecregistry.h"
#include "tools/imgconv/imageconverter.h"
#include "tools/imgconv/registercodecs.h"

namespace {

// Nobody is there to answer: the question is shown and declined.
bool DeclineRetry(const char* text)
{
    std::fprintf(stderr, "imgconv: %s no\n", BuildRetryQuestion(text).utf8_str().data());
    return false;
}

bool IsHelp(const char* argument)
{
    return std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0;
}

} // namespace

int main(int argc, char** argv)
{
    bool help = false;
    for (int i = 1; i < argc; ++i) {
        if (IsHelp(argv[i])) {
            help = true;
        } else if (std::strncmp(argv[i], "--", 2) == 0) {
            // Texts hold names: always printed as data.
            std::fprintf(stderr, "imgconv: unknown option '%s'\n%s\n", argv[i], kImgconvUsage);
            return 2;
        }
    }
    if (!help && argc != 3) {
        std::fprintf(stderr, "%s\n", kImgconvUsage);
        return 2;
    }
    wxInitializer toolkit(argc, argv);
    if (!toolkit.IsOk()) {
        std::fprintf(stderr, "imgconv: cannot start the toolkit\n");
        return 1;
    }

    SetCodecRetryCallback(&DeclineRetry);
    RegisterAllCodecs();
    if (help) {
        std::fputs(BuildHelpText().c_str(), stdout);
        ShutdownCodecs();
        return 0;
    }
    string message;
    QelStringList warnings;
    const bool converted = ConvertImageFile(argv[1], argv[2], message, &warnings);
    ShutdownCodecs();
    for (uint64_t i = 0; i < warnings.Count(); ++i)
        std::fprintf(stderr, "imgconv: warning: %s\n", warnings[i].c_str());
    if (!converted) {
        std::fprintf(stderr, "imgconv: %s\n", message.c_str());
        return 1;
    }
    return 0;
}
