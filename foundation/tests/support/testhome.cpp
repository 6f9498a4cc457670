#include "foundation/tests/support/testhome.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

TestHome::TestHome()
{
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    std::string pattern = (error ? std::filesystem::path("/tmp") : base).string() + "/amp-home-XXXXXX";
    if (!mkdtemp(pattern.data()))
        return;
    m_path = pattern;
    setenv("HOME", m_path.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (m_path + "/.config").c_str(), 1);
}

TestHome::~TestHome()
{
    if (m_path.empty())
        return;
    std::error_code error;
    std::filesystem::remove_all(m_path, error);
}

std::string TestConfigDir()
{
    const char* dir = std::getenv("XDG_CONFIG_HOME");
    return dir ? dir : "";
}

void ClearTestConfigDir()
{
    const std::string dir = TestConfigDir();
    // Never anything but a folder that a TestHome made.
    if (dir.find("/amp-home-") == std::string::npos)
        return;
    std::error_code error;
    std::filesystem::remove_all(dir, error);
}

std::string TestConfigFile(const std::string& name)
{
    return TestConfigDir() + "/" + name + ".conf";
}

bool TestFileExists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}
