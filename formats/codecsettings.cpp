#include "formats/codecsettings.h"

CodecSettings& GetCodecSettings()
{
    static CodecSettings settings;
    return settings;
}
