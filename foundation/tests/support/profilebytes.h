// The bytes of an ICC profile that a test made with Little CMS.
#pragma once

#include <lcms2.h>

#include <cstdint>
#include <vector>

// Saves the profile to memory and closes it; empty when it cannot be saved.
inline std::vector<uint8_t> ProfileBytes(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    std::vector<uint8_t> bytes;
    if (cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
        bytes.resize(size);
        if (!cmsSaveProfileToMem(profile, bytes.data(), &size))
            bytes.clear();
    }
    cmsCloseProfile(profile);
    return bytes;
}
