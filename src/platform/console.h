#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

// What a console program needs of its host to speak UTF-8: the program keeps
// UTF-8 text throughout and converts only here.

namespace scenario {

/// The arguments after the program's name, as UTF-8 text. A C main on
/// Windows receives them in the ANSI code page, which loses every character
/// outside it; there they come from the wide command line instead.
std::vector<std::string> program_arguments(int argc, char** argv);

/// Lets the console show UTF-8 output as such (Windows: its output code
/// page); elsewhere the terminal already does.
void use_utf8_console();

/// Standard input and output as bytes, for a program that speaks a framed
/// protocol through them: a text-mode stream on Windows turns \n into \r\n
/// on output and drops \r on input, which breaks every declared length.
/// Elsewhere the streams are bytes already. Call it before the first read
/// or write of either stream.
void use_binary_stdio();

/// Reads what `in` holds now into `buffer`, at most `size` bytes and at
/// least one: it waits only while nothing has come. Returns 0 at the end of
/// the input or on a failed read. A program that answers messages needs
/// this rather than fread, which waits until its whole buffer is full while
/// the other side waits for the answer. Reads the descriptor under `in`:
/// nothing may have been read from `in` through the stream before.
size_t read_available(std::FILE* in, char* buffer, size_t size);

}  // namespace scenario
