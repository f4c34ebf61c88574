// The routines a C header declares, as the board's C compiler reads their
// prototypes: the type of a call's value and of each argument.
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace brisbc {

struct CPrototype {
  std::string result;                   // "unsigned int", "void", "const unsigned char*"
  std::vector<std::string> parameters;  // each parameter's type, without its name
};
using CPrototypes = std::map<std::string, CPrototype, std::less<>>;

// The prototypes of a header's text by routine name; macros, variables and
// comments are no routines.
CPrototypes ReadCPrototypes(std::string_view header);

// The type code of a C scalar type on the board, whose int is 16 bits and
// long 32: Byte, Short, Integer, Word, Long, DWord or Float; kUndefined for
// a pointer, void or any type no BASIC type matches.
int TypeCodeOfCType(std::string_view cType);

// The board's run-time header ("Include/_Header16.H" beside the compiler),
// read once; none when it is missing.
const CPrototypes& RuntimePrototypes();
// Whether that header was read; where it was looked for.
bool RuntimeHeaderRead();
std::string RuntimeHeaderPath();

// The type code of the value of a C call text that is one call of a routine
// the run-time header declares ("_ABS(n)"); kUndefined for any other text.
int RuntimeCallType(std::string_view callText);

}  // namespace brisbc
