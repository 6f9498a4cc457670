// The bytes of an ICC profile that a test made with Little CMS.
#pragma once

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdint>
#include <vector>

// Saves the profile to memory and closes it; a profile that cannot be saved
// fails the test (and gives no bytes).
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
    if (bytes.empty())
        ADD_FAILURE() << "the colour library could not save a test profile";
    return bytes;
}
