// The start shared by every test program: the test framework reads its
// flags, and unless it only lists the tests, the tests run with HOME and
// XDG_CONFIG_HOME in a temporary folder that is removed afterwards.
#pragma once

#include <functional>

// Runs `run` (which runs the tests and gives the exit code) inside a
// TestHome; argc and argv are left without the framework's flags. 1 when
// the temporary folder cannot be made. With newHome false `run` keeps the
// home folder the program was started with (a program that one of its own
// tests starts again, sharing that test's home).
int RunInTestHome(int& argc, char** argv, const std::function<int()>& run, bool newHome = true);
