// Text templates of the 32-bit x86 decoder (see dis_asm.h for the codes they hold).
#pragma once

namespace zivovaduv {

// By the first opcode byte.
extern const char* const kOneByteTemplates[256];
// By the byte after the 0F escape.
extern const char* const kTwoByteTemplates[256];
// Ten groups "a" to "j" of eight, by the ModRM reg field.
extern const char* const kGroupTemplates[80];
// Four operand suffix sets of eight, by the ModRM reg field.
extern const char* const kGroupSuffixes[32];
// Per escape D8..DF: eight memory forms by the reg field, then 64 register forms by ModRM - C0.
extern const char* const kFpuTemplates[576];

}  // namespace zivovaduv
