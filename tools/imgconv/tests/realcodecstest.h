// The fixture of the conversion tests with the program's own codecs: they
// are registered for each test and removed after it, each test has a
// temporary folder, and Convert keeps the driver's message.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "formats/codecregistry.h"
#include "formats/standardcodecs.h"
#include "foundation/tests/tempfolder.h"
#include "tools/imgconv/imageconverter.h"

class RealCodecsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ShutdownCodecs();
        RegisterStandardCodecs();
        ASSERT_TRUE(m_folder.IsValid());
    }
    void TearDown() override { ShutdownCodecs(); }

    bool Convert(const std::string& input, const std::string& output)
    {
        string message;
        const bool ok = ConvertImageFile(input.c_str(), output.c_str(), message);
        m_message = message.c_str();
        return ok;
    }

    TempFolder m_folder;
    std::string m_message;
};
