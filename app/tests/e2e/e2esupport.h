// What the end-to-end scenarios need around the program: the test photograph
// with its colour profile and Exif data, the independent judges of the
// files the program writes (ImageMagick and exiftool), screenshots, and the
// later runs of a scenario that restarts the program.
#pragma once

#include <memory>
#include <string>

#include <wx/gdicmn.h>

// ---- files ----

// The photograph of the resources folder as a JPEG with an ICC profile
// (described as kTestProfileDescription) and Exif data (camera make and
// model, the moment it was taken, the artist).
constexpr const char* kTestProfileDescription = "Ampliora Test RGB";
constexpr const char* kTestCameraMake = "Kanovel Optics";
constexpr const char* kTestCameraModel = "Testcam 6";
constexpr const char* kTestArtist = "The End-to-End Scenarios";
bool MakeTestPhoto(const std::string& path);
// A plain generated picture of any size (a gradient with shapes).
bool MakePicture(const std::string& path, int width, int height);

// What ImageMagick reads from a file: its format ("PNG", "JPEG", ...) and
// size; false when it cannot read it.
struct ImageFacts {
    std::string format;
    int width = 0;
    int height = 0;
};
bool ReadImageFacts(const std::string& path, ImageFacts& facts);
// One tag as exiftool prints it (exiftool -s3 -TAG); empty when missing.
std::string ReadTag(const std::string& path, const std::string& tag);
// Files of the folder whose names end with the text (".part").
int CountFilesEndingWith(const std::string& folder, const std::string& ending);

// ---- screenshots ----

// The build tree's folder for the scenarios' screenshots.
std::string ScreenshotFolder();
// The rectangle of the screen as a PNG file named after the scenario step;
// the path, or empty with the reason (the grab failed, or the picture is
// blank: one colour, or nearly so).
std::string GrabScreen(const wxRect& rect, const std::string& name, std::string& error);

// ---- restarts ----

// Which run of the scenario this process is: 1 for the test itself, then
// 2, 3, ... for the restarts it started.
int ThisRun();
// Runs this scenario's next run as a process of its own (this test
// program, the same home folder and the folder given), waits for it and
// reports its failures; true when it passed.
bool RunAgain(int run, const std::string& folder);
// The folder that the test's first run handed down to this run.
std::string HandedDownFolder();

class TempFolder;

// The scenario's folder for its files: a new temporary folder in the first
// run (removed at its end), the handed-down one in the restarts.
class ScenarioFolder {
public:
    ScenarioFolder();
    ~ScenarioFolder();
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::unique_ptr<TempFolder> m_own;
    std::string m_path;
};
