#pragma once

#include <string>
#include <string_view>

namespace zivovaduv::fixtures {

// A detailed map of two units. Unit1 starts at code offset 0x100; its nearest public and
// line below 0x120 belong to System. The pair "26 0001:0000012C" comes after 0x130 and is
// out of order; "Unit1.Initialization" starts at 0x1B0 where no line of its own begins.
constexpr std::string_view kMapText = R"(
 Start         Length     Name                   Class
 0001:00401000 00000200H .text                   CODE
 0002:00402000 00000010H .data                   DATA

Detailed map of segments

 0001:00000000 00000100 C=CODE     S=.text    G=(none)   M=System   ACBP=A9
 0001:00000100 00000100 C=CODE     S=.text    G=(none)   M=Unit1    ACBP=A9
 0002:00000000 00000010 C=DATA     S=.data    G=DGROUP   M=Unit1    ACBP=A9

  Address         Publics by Name

 0001:000000C0       System.Bar
 0001:00000010       System.Foo
 0001:00000120       Unit1.TForm1.Button1Click

  Address         Publics by Value

 0001:00000010       System.Foo
 0001:000000C0       System.Bar
 0001:00000120       Unit1.TForm1.Button1Click
 0001:00000180       Unit1.Helper
 0001:000001B0       Unit1.Initialization
 0002:00000000       Unit1.Counter

Line numbers for System(System.pas) segment .text

    10 0001:00000010    11 0001:00000018    12 0001:00000020
    40 0001:000000C0

Line numbers for Unit1(C:\Work\My Project\Unit1.pas) segment .text

    25 0001:00000120    26 0001:00000128    27 0001:00000130
    99 0001:0000012C    31 0001:00000180    32 0001:00000190
    90 0001:000001A8    12 0001:000001B8

Bound resource files

)";

// The same text with the CR LF line ends the linker writes.
inline std::string MapTextWithCrLf() {
    std::string text;
    for (char c : kMapText) {
        if (c == '\n') {
            text += '\r';
        }
        text += c;
    }
    return text;
}

}  // namespace zivovaduv::fixtures
