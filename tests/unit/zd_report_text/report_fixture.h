/*
 * Builds the fixed report collection the text tests compare against, and reads files whole for
 * golden comparisons. Every general field first gets a numbered placeholder, then the fields the
 * report formats specially are overwritten, and a call stack for two threads, the thread list,
 * modules, processes and an assembler dump are laid out.
 */
#pragma once

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include "exception/report/text/report_data.h"

namespace zivovaduv::testing {

// A collection as the capture side would hand it over: the exception in the main thread,
// called from a worker thread's code, and a second running thread.
inline TReportData TwoThreadCollection() {
    // TZ set to UTC plus tzset makes any local-time formatting give the same text on every
    // machine; the setting stays for the rest of the test process.
    setenv("TZ", "UTC", 1);
    tzset();
    TReportData data;
    for (int i = 0; i < rfFieldCount; ++i) {
        // Each placeholder carries its index, so field 5 reads "value 5" and a misplaced field
        // shows which one it is.
        data.General[static_cast<std::size_t>(i)] = "value " + std::to_string(i);
    }
    data.General[rfStartDate] = "Sat, 12 Dec 2026 13:18:49 +0000";
    data.General[rfNameDescription] = "velkoran - (VELKORAN - PedidosK)";
    data.General[rfExceptionType] = "EAccessViolation";
    data.General[rfExceptionMessage] =
        "Access violation at address 0000000000401A2B.\r\nRead of address 0000000000000000.";
    data.General[rfExceptionID] = "8F3A";
    data.General[rfDHCP] = "On";
    data.ExceptionAddress = 0x401A2B;

    const std::string exe = "/opt/velkoran/velkoran";
    // The second value of each item is its thread's ID, 100 or 205 as in Threads; the first is the
    // kind the stack filter tests select on, with the kind 2 item lacking a line and the kind 1
    // item holding only an address.
    data.CallStack = {
        {4, 100, true, 0x401A2B, exe, "order_screen.cpp", "TForm1", "BitBtn5Click", 123, 4, {}},
        {4, 100, true, 0x402000, exe, "form.cpp", "", "DispatchClick", 88, 0, {}},
        {2, 100, true, 0x402100, exe, "form.cpp", "", "WithoutLines", 0, 0, {}},
        {1, 100, true, 0x7F0000001000, "", "", "", "", 0, 0, {}},
        {4, 100, false, 0x403000, exe, "startup.cpp", "", "main", 12, 1, {}},
        {4,
         205,
         true,
         0x7F0000123456,
         "/usr/lib/x86_64-linux-gnu/libworker.so.1",
         "worker.cpp",
         "TWorker",
         "Execute",
         7,
         2,
         {}},
    };
    data.ExceptionThreadID = 100;
    data.Threads = {{100, "Normal", "", true}, {205, "Below-Normal", "TWorker", false}};
    data.Modules = {
        {0x400000, exe, "VELKORAN - PedidosK", "1.0.0.0", 1234567, 1796000000},
        {0x7F0000100000, "/usr/lib/x86_64-linux-gnu/libworker.so.1", "", "", 40960, 1700000000},
    };
    data.Processes = {
        {1, "/sbin/init", "", "", 12288000, "Normal", 1},
        {4242, exe, "VELKORAN - PedidosK", "1.0.0.0", 52428800, "Normal", 0},
    };
    data.AssemblerDump =
        "; order_screen.TForm1.BitBtn5Click\r\n"
        "; --------------------------------\r\n"
        "0000000000401A28  mov     rax, [rbp-8]  ; Line=123 - Offset=4\r\n"
        "0000000000401A2B  mov     rax, [rax]    ; <-- EXCEPTION";
    return data;
}

// Binary mode keeps CR LF bytes as they are; a file that cannot be opened yields an empty string.
inline std::string ReadFile(const std::string& name) {
    std::ostringstream text;
    text << std::ifstream(name, std::ios::binary).rdbuf();
    return text.str();
}

}  // namespace zivovaduv::testing
