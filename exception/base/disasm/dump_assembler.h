// The report's assembler section: the instructions around an exception address, with the
// routine headers and source lines they belong to.
#pragma once

#include <cstdint>
#include <string>

#include "exception/base/disasm/instruction_decoder.h"
#include "exception/base/disasm/source_positions.h"

namespace zivovaduv {

// Lines joined by CR LF; empty when the four bytes at Address cannot be read. The decoder's
// callbacks are replaced for the dump and put back afterwards.
std::string DumpAssembler(TInstructionDecoder& Decoder, const TSourcePositions& Positions,
                          uint64_t Address);

// "Unit.Class.Proc": the unit without its extension, empty parts left out.
std::string RoutineText(const TSourcePosition& Position);

}  // namespace zivovaduv
