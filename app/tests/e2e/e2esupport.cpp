/*
 * Helpers for scenarios that run the whole program: they make input pictures with command-line
 * image tools, read facts and tags back from files, take checked screenshots and start the current
 * test again in a new process. The tools run through the shell in Capture, with paths put in
 * quotes by Quoted. A restart learns its run number and folder from two environment variables.
 * ThisRun and HandedDownFolder read them, and ScenarioFolder uses both, so one test body can tell
 * which run it is in.
 */
#include "app/tests/e2e/e2esupport.h"

#include <gtest/gtest.h>

#include <lcms2.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>


#include "foundation/tests/tempfolder.h"

namespace {

// The variables that carry a scenario's state to its restarts.
constexpr const char* kRunVariable = "AMP_E2E_RUN";
constexpr const char* kFolderVariable = "AMP_E2E_FOLDER";

// Single quotes around a path for the shell.
std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        // Nothing can be escaped inside single quotes, so a quote closes them, adds an escaped
        // quote and opens them again: it's becomes 'it'\''s'.
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

// Runs the command and returns what it printed; the status through the
// pointer.
std::string Capture(const std::string& command, int* status = nullptr)
{
    std::string output;
    // The pipe carries standard output only; callers that want the error text add 2>&1 to the
    // command.
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        if (status)
            *status = -1;
        return output;
    }
    char buffer[4096];
    size_t read;
    while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, read);
    // Waits for the command to end. The result is the raw wait status, where 0 means an exit with
    // code 0; -1 above stands for a pipe that did not open.
    const int result = pclose(pipe);
    if (status)
        *status = result;
    return output;
}

// An RGB profile with wide primaries and gamma 2.2, under a description of
// its own, so that the output's profile can be told from any default.
bool WriteTestProfile(const std::string& path)
{
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    const cmsCIExyYTRIPLE primaries = {{0.6400, 0.3300, 1.0}, {0.2100, 0.7100, 1.0}, {0.1500, 0.0600, 1.0}};
    // One curve serves the three channels. The profile keeps its own copies, so the curve is freed
    // right after, before the check for failure.
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(gamma);
    if (!profile)
        return false;
    // Replaces the description that cmsCreateRGBProfile wrote. cmsWriteTag stores a copy, so the
    // text is freed here.
    cmsMLU* description = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(description, "en", "US", kTestProfileDescription);
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, description);
    cmsMLUfree(description);
    const bool saved = cmsSaveProfileToFile(profile, path.c_str()) != 0;
    cmsCloseProfile(profile);
    return saved;
}

} // namespace

// Copies the example photo and gives it a known profile, camera, artist and date for tests to look
// for. The profile's file lies beside the photo and is removed once exiftool has run, whether or
// not that succeeded.
bool MakeTestPhoto(const std::string& path)
{
    const std::string profile = path + ".icc";
    if (!WriteTestProfile(profile))
        return false;
    std::error_code error;
    std::filesystem::copy_file(AMP_E2E_RESOURCES "/example.jpg", path,
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error)
        return false;
    // With <= exiftool takes the tag's value from the named file. Unquoted, the shell would read
    // the < as a redirection.
    const std::string command = "exiftool -q -overwrite_original " + Quoted("-ICC_Profile<=" + profile) +
                                " " + Quoted(std::string("-Make=") + kTestCameraMake) + " " +
                                Quoted(std::string("-Model=") + kTestCameraModel) + " " +
                                Quoted(std::string("-Artist=") + kTestArtist) +
                                " '-DateTimeOriginal=2024:05:17 10:30:00' " + Quoted(path) + " 2>&1";
    int status = 0;
    const std::string output = Capture(command, &status);
    std::filesystem::remove(profile, error);
    if (status != 0)
        ADD_FAILURE() << "exiftool: " << output;
    return status == 0;
}

// The shapes are placed by integer fractions of the size. For 300 x 200 the circle has its centre
// at (100, 100) and passes through (137, 100), and the rectangle runs from (180, 40) to (240,
// 120).
bool MakePicture(const std::string& path, int width, int height)
{
    const std::string w = std::to_string(width);
    const std::string h = std::to_string(height);
    const std::string command =
        "convert -size " + w + "x" + h + " gradient:'#3070c0-#f0c040' -fill '#c02020' -draw 'circle " +
        std::to_string(width / 3) + "," + std::to_string(height / 2) + " " + std::to_string(width / 3 + width / 8) +
        "," + std::to_string(height / 2) + "' -fill white -draw 'rectangle " + std::to_string(width * 3 / 5) + "," +
        std::to_string(height / 5) + " " + std::to_string(width * 4 / 5) + "," + std::to_string(height * 3 / 5) +
        "' " + Quoted(path) + " 2>&1";
    int status = 0;
    const std::string output = Capture(command, &status);
    if (status != 0)
        ADD_FAILURE() << "convert: " << output;
    return status == 0;
}

bool ReadImageFacts(const std::string& path, ImageFacts& facts)
{
    int status = 0;
    // Prints a line such as PNG 300 200; the doubled backslash leaves the line break for identify
    // to make. With several frames there is a line for each, and the first one is read.
    const std::string output = Capture("identify -format '%m %w %h\\n' " + Quoted(path) + " 2>/dev/null", &status);
    std::istringstream in(output);
    return status == 0 && (in >> facts.format >> facts.width >> facts.height);
}

std::string ReadTag(const std::string& path, const std::string& tag)
{
    // With -s3 exiftool prints the bare value without the tag's name. A tag that is not there
    // prints nothing, so the result is empty.
    std::string value = Capture("exiftool -s3 " + Quoted("-" + tag) + " " + Quoted(path) + " 2>/dev/null");
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r'))
        value.pop_back();
    return value;
}

int CountFilesEndingWith(const std::string& folder, const std::string& ending)
{
    int count = 0;
    std::error_code error;
    // Looks at this folder only, not below it. With the error code, a folder that cannot be opened
    // gives a count of 0 instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // The length is compared first, because the unsigned subtraction would wrap for a name
        // shorter than the ending.
        if (name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
            ++count;
    }
    return count;
}

std::string ScreenshotFolder()
{
    return AMP_E2E_SCREENSHOTS;
}

// Returns the path of the finished picture, or an empty string with the reason in error. A file
// gets its final name only after the checks below.
std::string GrabScreen(const wxRect& rect, const std::string& name, std::string& error)
{
    std::error_code ignored;
    std::filesystem::create_directories(ScreenshotFolder(), ignored);
    const std::string path = ScreenshotFolder() + "/" + name + ".png";
    // Grabbed under a name of this process and renamed when whole and
    // checked.
    const std::string grabbed = ScreenshotFolder() + "/." + name + "-" + std::to_string(getpid()) + ".png";
    // A rectangle of 400 x 300 at (30, 40) becomes 400x300+30+40.
    const std::string geometry = std::to_string(rect.width) + "x" + std::to_string(rect.height) + "+" +
                                 std::to_string(rect.x) + "+" + std::to_string(rect.y);
    int status = 0;
    const std::string output =
        Capture("import -window root -crop " + geometry + " +repage " + Quoted("png:" + grabbed) + " 2>&1", &status);
    if (status != 0 || !std::filesystem::exists(grabbed)) {
        std::filesystem::remove(grabbed, ignored);
        error = "import failed: " + output;
        return std::string();
    }
    // A blank grab (a window not painted yet, a black screen) has one
    // colour or a few close ones.
    std::istringstream facts(
        Capture("identify -format '%k %[fx:standard_deviation]' " + Quoted(grabbed) + " 2>/dev/null"));
    // The number of different colours and the spread of the values on a scale from 0 to 1.
    long colours = 0;
    double deviation = 0;
    if (!(facts >> colours >> deviation)) {
        error = "identify cannot read " + grabbed;
        std::filesystem::remove(grabbed, ignored);
        return std::string();
    }
    constexpr long kFewestColours = 16;
    constexpr double kLeastDeviation = 0.02;
    // Either limit is enough to reject: a flat window with three colours fails the first, and a
    // faint gradient of many close colours fails the second.
    if (colours < kFewestColours || deviation < kLeastDeviation) {
        error = name + " is blank (" + std::to_string(colours) + " colours, deviation " + std::to_string(deviation) +
                ")";
        // Kept under another name so that it can be looked at, while the other failed grabs above
        // are removed.
        std::filesystem::rename(grabbed, ScreenshotFolder() + "/" + name + "-blank.png", ignored);
        return std::string();
    }
    std::error_code renamed;
    // Both names are in the same folder, so this replaces an older picture of that name in one
    // step.
    std::filesystem::rename(grabbed, path, renamed);
    if (renamed) {
        error = "cannot name " + path;
        return std::string();
    }
    return path;
}

// Without the variable this is the first run, the only one for which main makes a new home.
int ThisRun()
{
    const char* run = std::getenv(kRunVariable);
    return run ? std::atoi(run) : 1;
}

std::string HandedDownFolder()
{
    const char* folder = std::getenv(kFolderVariable);
    return folder ? folder : "";
}

// Runs the current test alone in a new process and waits for it. It must be called from inside a
// test, since gtest has no current test otherwise. The run number must not be 1, or the child
// would take itself for the first run.
bool RunAgain(int run, const std::string& folder)
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    std::error_code error;
    // On Linux this link leads to the running executable, however it was started.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
    const std::string log = folder + "/run" + std::to_string(run) + ".log";
    // Assignments before a command hold for that command only, so this process keeps its own run
    // number.
    const std::string command = std::string(kRunVariable) + "=" + std::to_string(run) + " " + kFolderVariable + "=" +
                                Quoted(folder) + " " + Quoted(self) + " " + Quoted("--gtest_filter=" + name) +
                                " > " + Quoted(log) + " 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    // A result of -1 means no child was started, and a child ended by a signal has not exited. An
    // exit code of 1 arrives as 256, so the code is taken out with the macros.
    const bool passed = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!passed)
        ADD_FAILURE() << "run " << run << " of " << name << " failed:\n" << text.str();
    return passed;
}

ScenarioFolder::ScenarioFolder()
{
    // Only the first run owns a folder. In a restart m_own stays empty, so the end of that process
    // gives up nothing the first run still needs.
    if (ThisRun() == 1) {
        m_own = std::make_unique<TempFolder>();
        m_path = m_own->Path();
    } else {
        m_path = HandedDownFolder();
    }
}

ScenarioFolder::~ScenarioFolder() = default;
