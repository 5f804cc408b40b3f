// String helpers shared by every subsystem.
#pragma once

#include <string>
#include <vector>

// Decimal text of value ("%d").
std::string intToString(int value);

// The int that "%d" scanning reads at the start of text; 0 when text does not start
// with a number.
int stringToInt(const std::string& text);

// Every maximal run of characters not in delimiters, in order. No empty tokens.
std::vector<std::string> splitOnDelimiters(const std::string& text, const std::string& delimiters);

// printf-style formatting into a new string. Reentrant (safe on any thread); never truncates.
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Appends value as "%f" prints it in the "C" locale (six decimals, '.'), whatever the process
// locale is, except that a zero is written without its sign ("-0.000000", also for -1e-9,
// becomes "0.000000"): readers may read "-0" as -0 or +0, so a signed zero would make two
// saves of one state differ.
void appendFixed(std::string& out, double value);
