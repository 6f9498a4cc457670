// The date on which the program was built, as the compiler writes it.
#pragma once

struct BuildDate {
    int day = 0;
    // 1 for January.
    int month = 0;
    int year = 0;

    bool IsValid() const { return month >= 1 && month <= 12 && day >= 1 && day <= 31 && year > 0; }
};

// Reads the compiler's date text, "Mmm dd yyyy" with the English month
// abbreviation and the day padded with a blank ("Mar  5 2024"). False (and
// an invalid date) for any other text.
bool ParseCompilerDate(const char* text, BuildDate& date);

// The compiler's date text of this build and its reading.
const char* GetBuildDateText();
BuildDate GetBuildDate();
