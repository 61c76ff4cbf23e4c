// How our text is compared with capstone's, and the differences that are only naming.
#include <algorithm>
#include <array>

#include "tests/unit/zd_disasm/oracle/decoded_instruction.h"

namespace zivovaduv::disasm_oracle {

namespace {

// One row per kind of difference that Compare lets pass: our wording, capstone's, the reason and a
// sample encoding. Compare never reads this table; each row is matched by a rule in the helpers
// below, so adding a row changes nothing by itself. NamingDifferences hands the rows out as a
// span.
const TNamingDifference kNaming[] = {
    {"pushad, popad", "pushal, popal", "capstone's names for the 32-bit forms", "60"},
    {"pushfw, popfw, iretw", "pushf, popf, iret", "capstone leaves out the 16-bit size letter",
     "66 9C"},
    {"call, jmp (far)", "lcall, ljmp", "capstone marks far transfers in the mnemonic",
     "9A 78 56 34 12 10 00"},
    {"feni, fdisi", "feni8087_nop, fdisi8087_nop", "8087 instructions the later x87 ignores",
     "DB E0"},
    {"fstp st(i) (D9 D8+i)", "fstpnce st(i)", "undocumented alias of fstp", "D9 D9"},
    {"rep cmps, rep scas", "repe cmps, repe scas", "F3 before a compare reads as repe", "F3 A6"},
    {"rep, repne before other instructions", "(left out), bnd",
     "the prefix means nothing there; capstone drops it or reads F2 as an MPX hint", "F2 C3"},
    {"movs, cmps, stos, lods, scas, ins, outs without operands",
     "the same with their implicit operands", "the operands are fixed by the opcode", "A5"},
    {"x87 forms with st(0)", "the same with st(0) left out or repeated",
     "st(0) is implicit in those forms", "D8 C1"},
    {"aam $0A, aad $0A", "aam, aad", "capstone leaves out the default base 10", "D4 0A"},
    {"lock rep, lock repne", "(left out)", "the hardware lock-elision hints; capstone drops both",
     "F0 F2 01 00"},
    {"repne movs, stos, lods, ins, outs", "repne or (left out)", "repne repeats them like rep",
     "F2 A5"},
    {"db (lock before a register destination or an instruction that cannot lock)",
     "lock add dl, byte ptr [eax], lock nop",
     "the processor rejects lock unless a lockable instruction writes memory", "F0 02 10"},
    {"jcxz (67 among other prefixes)", "jecxz",
     "capstone misses the address-size prefix next to other prefixes", "66 67 E3 FE"},
    {"nop r/m (0F 18 .. 0F 1F)", "nop with an extra register, or no instruction",
     "the hint space executes as nop; capstone decodes it unevenly", "0F 19 C0"},
    {"lar, lsl, fnstsw word ptr; punpckl.. dword ptr; les, lds, lss, lfs, lgs fword ptr; "
     "66 before a far call or jmp dword ptr",
     "the same with a memory size of 4, 8, 4 and 6 bytes",
     "the sizes the processor reads; capstone reports others", "0F 03 11"},
    {"relative target after 67 (the operand size decides its width)", "the target cut to 16 bits",
     "capstone takes the address size for the operand size", "67 E9 66 FF 33 40"},
    {"[eax+$44832211] from a SIB byte with scale 1 and no base", "index eax, no base",
     "the same address; a scale of 1 is not written", "8B 04 05 11 22 83 44"},
};

// Flags gathered from the run of prefix bytes that opens an encoding.
struct TPrefixes {
    bool Address16 = false;
    bool HintNop = false;
    bool Lock = false;
    bool OperandSize = false;
};

// The run ends at the first byte outside the eleven prefix values, taken in any order and with
// repeats; segment and repeat prefixes end no flag of their own. HintNop needs two bytes after the
// run, 0F and then 18 to 1F, so 66 0F 1F 00 sets OperandSize and HintNop.
TPrefixes ReadPrefixes(std::span<const uint8_t> Code) {
    static const std::string kPrefixBytes = "\x26\x2E\x36\x3E\x64\x65\x66\x67\xF0\xF2\xF3";
    TPrefixes prefixes;
    size_t i = 0;
    for (; i < Code.size() && kPrefixBytes.find(static_cast<char>(Code[i])) != std::string::npos;
         ++i) {
        prefixes.Address16 |= Code[i] == 0x67;
        prefixes.Lock |= Code[i] == 0xF0;
        prefixes.OperandSize |= Code[i] == 0x66;
    }
    prefixes.HintNop =
        i + 1 < Code.size() && Code[i] == 0x0F && Code[i + 1] >= 0x18 && Code[i + 1] <= 0x1F;
    return prefixes;
}

// Mnemonics, as capstone writes them, that accept lock; Compare uses them to judge our db for a
// locked encoding.
bool IsLockable(const std::string& Mnemonic) {
    static const char* const kLockable[] = {"add",     "adc",       "and", "btc", "btr",  "bts",
                                            "cmpxchg", "cmpxchg8b", "dec", "inc", "neg",  "not",
                                            "or",      "sbb",       "sub", "xor", "xadd", "xchg"};
    return std::any_of(std::begin(kLockable), std::end(kLockable),
                       [&](const char* lockable) { return Mnemonic == lockable; });
}

// rfind from position 0 can only match at the start, so this is a prefix test, not a substring
// search.
bool StartsWithAny(const std::string& Text, std::initializer_list<const char*> Starts) {
    return std::any_of(Starts.begin(), Starts.end(),
                       [&](const char* start) { return Text.rfind(start, 0) == 0; });
}

// A string instruction is one of the seven bases followed by b, w or d: movsd splits into movs and
// d. For an empty mnemonic substr takes the whole empty string and the empty check rejects it.
bool IsStringInstruction(const std::string& Mnemonic) {
    const std::string base = Mnemonic.substr(0, Mnemonic.size() - 1);
    return !Mnemonic.empty() && std::string("bwd").find(Mnemonic.back()) != std::string::npos &&
           (base == "movs" || base == "cmps" || base == "stos" || base == "lods" ||
            base == "scas" || base == "ins" || base == "outs");
}

// Pairs are ordered ours then capstone's, so a match is one-way: our pushad against capstone's
// pushal passes, the reverse does not.
bool SameMnemonic(const std::string& Ours, const std::string& Theirs) {
    static const std::array<std::pair<const char*, const char*>, 11> kPairs = {{
        {"pushad", "pushal"},
        {"popad", "popal"},
        {"pushfw", "pushf"},
        {"popfw", "popf"},
        {"iretw", "iret"},
        {"call", "lcall"},
        {"jmp", "ljmp"},
        {"feni", "feni8087_nop"},
        {"fdisi", "fdisi8087_nop"},
        {"fstp", "fstpnce"},
        {"fstp", "fstp"},
    }};
    return Ours == Theirs || std::any_of(kPairs.begin(), kPairs.end(), [&](const auto& pair) {
               return Ours == pair.first && Theirs == pair.second;
           });
}

// Lock with rep or repne on our side against no capstone prefixes passes; otherwise lock must
// agree on both sides. Repeat prefixes count only when ours has one on a string instruction.
// Before movs, stos, lods, ins and outs our repne may face capstone's repne or nothing. Otherwise
// capstone must show repne for our repne, repe for our rep before cmps or scas, and rep elsewhere;
// find of "rep " does not match inside "repne ". F3 A6 is our rep cmpsb and needs capstone's repe.
bool SamePrefixes(const TDecodedInstruction& Ours, const TDecodedInstruction& Theirs) {
    const bool ourLock = Ours.Prefixes.find("lock ") != std::string::npos;
    const bool theirLock = Theirs.Prefixes.find("lock ") != std::string::npos;
    const bool ourRepeat = Ours.Prefixes.find("rep") != std::string::npos;
    if (ourLock && ourRepeat && Theirs.Prefixes.empty()) {
        return true;
    }
    if (ourLock != theirLock) {
        return false;
    }
    const bool ourRep = Ours.Prefixes.find("rep") != std::string::npos;
    if (!ourRep || !IsStringInstruction(Ours.Mnemonic)) {
        return true;
    }
    const bool compare = StartsWithAny(Ours.Mnemonic, {"cmps", "scas"});
    if (!compare && Ours.Prefixes.find("repne ") != std::string::npos) {
        return Theirs.Prefixes.empty() || Theirs.Prefixes == "repne ";
    }
    const std::string ours = Ours.Prefixes.find("repne ") != std::string::npos ? "repne"
                             : compare                                         ? "repe"
                                                                               : "rep";
    return Theirs.Prefixes.find(ours + " ") != std::string::npos;
}

// The Capstone flag chooses which side's rules apply. Capstone's string instructions lose their
// implicit operands, since our text writes none; st(0) is dropped from every x87 mnemonic on both
// sides; our aam or aad with the lone immediate 10 loses it to match capstone's bare form.
std::vector<TDecodedOperand> Normalised(const TDecodedInstruction& Instruction, bool Capstone) {
    std::vector<TDecodedOperand> operands;
    if (Capstone && IsStringInstruction(Instruction.Mnemonic)) {
        return operands;
    }
    for (const TDecodedOperand& operand : Instruction.Operands) {
        if (Instruction.Mnemonic[0] == 'f' && operand.Register == "st(0)") {
            continue;
        }
        operands.push_back(operand);
    }
    if (!Capstone && (Instruction.Mnemonic == "aam" || Instruction.Mnemonic == "aad") &&
        operands.size() == 1 && operands[0].Immediate == 10) {
        operands.clear();
    }
    return operands;
}

// Text for failure messages; a memory operand prints every field, so base eax alone with size 4
// reads mem4 :[eax+*1+0].
std::string Describe(const TDecodedOperand& Operand) {
    switch (Operand.Kind) {
        case TDecodedOperand::TKind::Register:
            return Operand.Register;
        case TDecodedOperand::TKind::Immediate:
            return "imm " + std::to_string(Operand.Immediate);
        default:
            return "mem" + std::to_string(Operand.MemorySize) + " " + Operand.Segment + ":[" +
                   Operand.Base + "+" + Operand.Index + "*" + std::to_string(Operand.Scale) + "+" +
                   std::to_string(Operand.Displacement) + "]";
    }
}

// An index register with scale 1 and no base reads as a base in our text.
TDecodedOperand IndexAsBase(TDecodedOperand Operand) {
    if (Operand.Base.empty() && Operand.Scale == 1) {
        std::swap(Operand.Base, Operand.Index);
    }
    return Operand;
}

// Instructions whose memory size capstone reports unlike the processor's reference.
bool CapstoneMisreportsSize(const std::string& Mnemonic, const std::string& Capstone,
                            bool OperandSize) {
    if (OperandSize && (Capstone == "lcall" || Capstone == "ljmp")) {
        return true;
    }
    static const char* const kMnemonics[] = {"lar",       "lsl",       "fnstsw", "punpcklbw",
                                             "punpcklwd", "punpckldq", "les",    "lds",
                                             "lss",       "lfs",       "lgs"};
    return std::any_of(std::begin(kMnemonics), std::end(kMnemonics),
                       [&](const char* mnemonic) { return Mnemonic == mnemonic; });
}

// Returns empty on a match, else a message naming both operands; kinds must agree first, and
// registers compare by name.
std::string CompareOperand(const TDecodedOperand& Ours, const TDecodedOperand& Capstone,
                           bool Address16, bool CompareSize) {
    const TDecodedOperand Theirs = IndexAsBase(Capstone);
    const std::string both = Describe(Ours) + " vs capstone's " + Describe(Theirs);
    if (Ours.Kind != Theirs.Kind) {
        return "operand kind: " + both;
    }
    switch (Ours.Kind) {
        case TDecodedOperand::TKind::Register:
            return Ours.Register == Theirs.Register ? "" : "register: " + both;
        case TDecodedOperand::TKind::Immediate: {
            // Capstone sign-extends some immediates to 32 bits (enter's operands): compare
            // on the narrower of the two widths.
            const int bytes = std::min(Ours.ImmediateBytes > 0 ? Ours.ImmediateBytes : 8,
                                       Theirs.ImmediateBytes > 0 ? Theirs.ImmediateBytes : 8);
            // Shifting 1ull by 64 is undefined, so eight bytes or more use the full mask.
            const uint64_t mask = bytes >= 8 ? ~0ull : (1ull << (8 * bytes)) - 1;
            return ((Ours.Immediate ^ Theirs.Immediate) & mask) == 0 ? "" : "immediate: " + both;
        }
        default: {
            // Under 67 displacements compare in 16 bits, so our -2 against capstone's 0xFFFE
            // passes; scale counts only with an index, and size only when CompareSize holds and
            // our text states one.
            const uint64_t mask = Address16 ? 0xFFFF : 0xFFFFFFFF;
            const bool same =
                Ours.Segment == Theirs.Segment && Ours.Base == Theirs.Base &&
                Ours.Index == Theirs.Index && (Ours.Index.empty() || Ours.Scale == Theirs.Scale) &&
                ((static_cast<uint64_t>(Ours.Displacement) ^
                  static_cast<uint64_t>(Theirs.Displacement)) &
                 mask) == 0 &&
                (!CompareSize || Ours.MemorySize == 0 || Ours.MemorySize == Theirs.MemorySize);
            return same ? "" : "memory: " + both;
        }
    }
}

}  // namespace

std::span<const TNamingDifference> NamingDifferences() {
    return kNaming;
}

// An instruction is later than our set by any of three tests: an extension group, a register of a
// later extension, or a mnemonic from the final list.
bool OutsideOurSet(const TDecodedInstruction& Capstone) {
    static const char* const kLaterGroups[] = {
        "sse1", "sse2", "sse3",   "ssse3", "sse41", "sse42", "sse4a",  "3dnow", "avx",
        "avx2", "aes",  "pclmul", "bmi",   "bmi2",  "fma",   "fma4",   "vm",    "sha",
        "adx",  "f16c", "xop",    "tbm",   "smap",  "mpx",   "avx512", "rtm",   "dqi",
        "bwi",  "cdi",  "eri",    "pfi",   "vlx",   "novlx", "sgx"};
    for (const std::string& group : Capstone.Groups) {
        if (std::any_of(std::begin(kLaterGroups), std::end(kLaterGroups),
                        [&](const char* later) { return group == later; })) {
            return true;
        }
    }
    // Registers of later extensions (SSE, AVX, AVX-512 masks), whatever capstone's group.
    for (const TDecodedOperand& operand : Capstone.Operands) {
        // Any two-character register name beginning with k is taken for a mask register.
        if (StartsWithAny(operand.Register, {"xmm", "ymm", "zmm"}) ||
            (operand.Register.size() == 2 && operand.Register[0] == 'k')) {
            return true;
        }
    }
    // Instructions of later processors that capstone puts in no extension group.
    static const char* const kLaterMnemonics[] = {
        "fxsave",    "fxrstor",   "xsave",     "xrstor",    "xsaveopt",   "rdrand",    "rdseed",
        "endbr32",   "xgetbv",    "xsetbv",    "rdtscp",    "swapgs",     "prefetchw", "ud0",
        "ud2b",      "pshufw",    "paddq",     "psubq",     "pmuludq",    "pavgb",     "pavgw",
        "pmaxub",    "pminub",    "pmaxsw",    "pminsw",    "pmulhuw",    "psadbw",    "pmovmskb",
        "pinsrw",    "pextrw",    "movntq",    "maskmovq",  "getsec",     "clac",      "stac",
        "encls",     "enclu",     "xtest",     "movbe",     "montmul",    "xsha1",     "xsha256",
        "xstorerng", "xcryptecb", "xcryptcbc", "xcryptctr", "xcryptcfb",  "xcryptofb", "xrstors",
        "xsavec",    "xsaves",    "invpcid",   "clwb",      "clflushopt", "pcommit",   "popcnt",
        "lzcnt"};
    return std::any_of(std::begin(kLaterMnemonics), std::end(kLaterMnemonics),
                       [&](const char* later) { return Capstone.Mnemonic == later; });
}

// The first difference found is returned, and each early return settles a case before the general
// checks, so the order of the checks matters.
std::string Compare(const TDecodedInstruction& Ours, const TDecodedInstruction& Capstone,
                    std::span<const uint8_t> Code) {
    const TPrefixes prefixes = ReadPrefixes(Code);
    // A hint nop passes on length alone, or with nothing to check when capstone finds no
    // instruction; it comes before the validity check because capstone may reject these encodings.
    if (prefixes.HintNop && Ours.Mnemonic == "nop") {
        return !Capstone.Valid || Ours.Length == Capstone.Length ? "" : "length of a hint nop";
    }
    // Capstone finding nothing agrees with our db and disagrees with any instruction of ours.
    if (!Capstone.Valid) {
        return Ours.Valid ? "capstone finds no instruction" : "";
    }
    // Our db for a locked encoding passes when capstone's instruction has no operands, a
    // non-memory first operand or a mnemonic that cannot lock, as with F0 02 10 read as lock add
    // dl, byte ptr [eax].
    if (!Ours.Valid && prefixes.Lock &&
        (Capstone.Operands.empty() || Capstone.Operands[0].Kind != TDecodedOperand::TKind::Memory ||
         !IsLockable(Capstone.Mnemonic))) {
        return "";
    }
    // For later extensions only the length is checked, and only when we decoded something; our db
    // passes.
    if (OutsideOurSet(Capstone)) {
        return !Ours.Valid || Ours.Length == Capstone.Length
                   ? ""
                   : "length " + std::to_string(Ours.Length) + " vs capstone's " +
                         std::to_string(Capstone.Length);
    }
    // From here on capstone's instruction is one our decoder must read.
    if (!Ours.Valid) {
        return "no instruction, capstone reads " + Capstone.Prefixes + Capstone.Mnemonic;
    }
    if (Ours.Length != Capstone.Length) {
        return "length " + std::to_string(Ours.Length) + " vs capstone's " +
               std::to_string(Capstone.Length);
    }
    // With 67 among the prefixes capstone's jecxz is taken for our jcxz.
    const bool missedAddressSize =
        prefixes.Address16 && Ours.Mnemonic == "jcxz" && Capstone.Mnemonic == "jecxz";
    if (!missedAddressSize && !SameMnemonic(Ours.Mnemonic, Capstone.Mnemonic)) {
        return "mnemonic " + Ours.Mnemonic + " vs capstone's " + Capstone.Mnemonic;
    }
    if (!SamePrefixes(Ours, Capstone)) {
        return "prefixes \"" + Ours.Prefixes + "\" vs capstone's \"" + Capstone.Prefixes + "\"";
    }
    const std::vector<TDecodedOperand> ours = Normalised(Ours, false);
    std::vector<TDecodedOperand> theirs = Normalised(Capstone, true);
    // Under 67 capstone cuts relative targets to 16 bits, so they are compared on two bytes;
    // ImmediateBytes matters only for immediates, so setting it on every operand changes nothing
    // else.
    if (prefixes.Address16 && std::find(Capstone.Groups.begin(), Capstone.Groups.end(),
                                        "branch_relative") != Capstone.Groups.end()) {
        for (TDecodedOperand& operand : theirs) {
            operand.ImmediateBytes = 2;
        }
    }
    if (ours.size() != theirs.size()) {
        return std::to_string(ours.size()) + " operands vs capstone's " +
               std::to_string(theirs.size());
    }
    for (size_t i = 0; i < ours.size(); ++i) {
        // The first differing operand is reported; the memory size is compared only where capstone
        // is not known to misreport it.
        if (std::string difference = CompareOperand(
                ours[i], theirs[i], prefixes.Address16,
                !CapstoneMisreportsSize(Ours.Mnemonic, Capstone.Mnemonic, prefixes.OperandSize));
            !difference.empty()) {
            return difference;
        }
    }
    return "";
}

}  // namespace zivovaduv::disasm_oracle
