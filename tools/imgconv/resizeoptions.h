// The resizing front of imgconv:
//
//   imgconv IN OUT [options]   converts, or with document options resizes
//   imgconv --methods          one line per resize method
//   imgconv --help
//
// After IN and OUT come the options of the document command text (the
// transform options "--crop", "--fliphorz" and "--rotate", the size options
// "-w", "-h", "-printw", "-printh" and "-res" with a number and a unit
// name, "-m" with a method and "-s" with its settings text), read by the
// code that reads them into documents elsewhere, and "--threads N", the
// rows a method computes at once (by default all cores). With document
// options, IN is opened as a document and the job that saves documents
// writes OUT (through a part file that replaces OUT only when whole); on a
// terminal its progress and the time left show on standard error, and
// SIGINT or SIGTERM abort it, leaving OUT as it was. Without them IN is
// converted as a plain conversion does.
//
// Exit status: 0 done, 1 failed, 2 wrong arguments, 128 + the signal when
// interrupted. Every failure prints a line that starts with "imgconv:".
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// The usage line, also printed for wrong arguments.
constexpr const char* kImgconvUsage = "usage: imgconv IN OUT [options]";

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitSignalBase = 128;

// Where the command writes.
struct ImgconvOutput {
    FILE* out = stdout;
    FILE* err = stderr;
    // The progress line on err (a terminal).
    bool showProgress = false;
    // Receives each progress line instead of err when set.
    std::function<void(const std::string&)> progressSink;
};

// Anything but exactly IN and OUT.
bool WantsResizeFront(int argc, char** argv);

// Starts the toolkit, registers the codecs and the resize methods, runs the
// command and releases everything again.
int RunResizeFront(int argc, char** argv);

// The command itself (arguments in UTF-8, without the program name), with
// the codecs and methods registered by the caller.
int RunImgconvCommand(const std::vector<std::string>& arguments, ImgconvOutput& output);

// What "imgconv --help" prints: the usage, the options, and the formats the
// registered codecs read and write, each with its extensions.
std::string BuildImgconvHelp();

// "42% done, about 0:01:05 left"; without an estimate (0) only the share.
std::string FormatProgressLine(float progress, int64_t timeLeftMilliseconds);

// What the signal handlers do: the running resize stops at once, as after
// SIGINT or SIGTERM.
void RequestImgconvStop(int signalNumber);
